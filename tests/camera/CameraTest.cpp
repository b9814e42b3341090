// Pan, pinch, scroll, the zoom toggle, drag-to-follow and the orientation marker, driven through
// whole frames with the input a device would give.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "camera/CameraHandler.h"
#include "camera/CameraMapBounds.h"
#include "camera/CameraView.h"
#include "camera/CameraZoom.h"
#include "camera/MouseLookRoot.h"
#include "camera/ViewDrag.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Panel.h"
#include "runtime/ui/Widget.h"
#include "runtime/ui/UiSystem.h"
#include "../world/WorldTestKit.h"

namespace ls {
namespace {

// The frame-driven tests build a small scene in code, set the input a device would report, advance
// the scene by one step of 1/60 s, and then read the positions, fields of view and bounds that
// came out. CameraScene owns the scene, and its helpers change the input first and run the frame
// after, so the behaviours meet that input in the same frame. Rig adds a camera hung under a
// parent that does the moving. Objects are built inside a Scene::Construction block that closes
// before the first frame. Error lines from the log gather in errors, which some tests require to
// be empty.
struct CameraScene {
    Scene scene;
    std::vector<std::string> errors;

    CameraScene() {
        // The sink captures this, so a CameraScene has to stay at the address where it was built.
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
    }
    void Frame() {
        scene.RunFrame(1.0f / 60.0f);
        scene.EndFrame();
    }
    // The list replaces the whole set of fingers: one that is left out is gone, and an empty list
    // lifts them all. Touch support is switched on here and stays on for later frames, mouse
    // frames included.
    void Touches(std::vector<Touch> t) {
        scene.input().SetTouchSupported(true);
        scene.input().SetTouches(std::move(t));
        Frame();
    }
    // The button stays down after this frame until ReleaseMouse is called, which is what turns the
    // MouseTo calls that follow into a drag.
    void MouseDown(Vec2 p) {
        scene.input().SetMousePosition(p);
        scene.input().PressMouse();
        Frame();
    }
    void MouseTo(Vec2 p) {
        scene.input().SetMousePosition(p);
        Frame();
    }
    // The amount counts for one frame: the touch screen test scrolls by 2 once and still reads 48
    // degrees several frames later.
    void Scroll(float a) {
        scene.input().AddScroll(a);
        Frame();
    }
};

// The phase is taken as given and not worked out from the position, so a test can report a finger
// at a new place and still call it Stationary.
Touch T(int id, TouchPhase phase, Vec2 p) {
    Touch t;
    t.fingerId = id;
    t.phase = phase;
    t.position = p;
    return t;
}

// A rig at the default view height with its camera tilted down, as the playable levels use it.
struct Rig {
    // These point at objects that belong to the scene, so a Rig is of use only as long as the
    // CameraScene it was built in.
    GameObject* rig = nullptr;
    Camera* camera = nullptr;
    CameraHandler* handler = nullptr;

    Rig(Scene& scene, float pitch = 60.0f, float height = 80.0f) {
        // The camera and the bounds are assigned while this scope is open, so they are in place
        // before the handler sees its first frame.
        Scene::Construction scope(scene);
        rig = scene.CreateObject("Rig");
        rig->SetPosition(Vec3(0.0f, height, 0.0f));
        GameObject* camObj = scene.CreateObject("Camera", rig);
        camObj->SetLocalEulerAngles(Vec3(pitch, 0.0f, 0.0f));
        camera = camObj->AddComponent<Camera>();
        camera->fieldOfView = 50.0f;
        handler = rig->AddComponent<CameraHandler>();
        handler->cam = camera;
        // Wide enough that the clamp stays out of the way; a test about the limits sets narrower
        // ones itself.
        handler->BoundsX = {-1000.0f, 1000.0f};
        handler->BoundsZ = {-1000.0f, 1000.0f};
    }
};

// Follows the pixel's ray to the plane y = 0. From a height of 80 with a direction of y = -1 the
// factor is -80 / -1 = 80. The ray must point below the horizon: a level one has y = 0 and would
// divide by zero.
Vec3 GroundUnder(const Camera& c, Vec2 px) {
    const Ray r = c.ScreenPointToRay(px);
    return r.origin + r.direction * (-r.origin.y / r.direction.y);
}

TEST(CameraHandler, PinchZoomsFromItsSecondFrameWithinTheBounds) {
    CameraScene s;
    Rig r(s.scene);
    r.camera->fieldOfView = 50.0f;
    s.Touches({T(1, TouchPhase::Began, {800, 500}), T(2, TouchPhase::Began, {1000, 500})});
    EXPECT_FLOAT_EQ(r.camera->fieldOfView, 50.0f) << "the first pinch frame only records";
    EXPECT_TRUE(r.handler->wasZoomingLastFrame);
    // The fingers go from 200 px apart to 300 px, and at 0.1 degree per pixel the view narrows
    // from 50 to 40.
    s.Touches({T(1, TouchPhase::Moved, {750, 500}), T(2, TouchPhase::Moved, {1050, 500})});
    EXPECT_NEAR(r.camera->fieldOfView, 40.0f, 1e-4f) << "100 px wider narrows the view by 10 degrees";
    // Far apart and then together again: never outside [10, 85].
    s.Touches({T(1, TouchPhase::Moved, {0, 500}), T(2, TouchPhase::Moved, {1900, 500})});
    EXPECT_FLOAT_EQ(r.camera->fieldOfView, 10.0f);
    // From 1900 px apart down to 1 px is worth about 190 degrees, more than the 75 between the
    // limits, so each of these swings ends on a limit wherever it started.
    s.Touches({T(1, TouchPhase::Moved, {950, 500}), T(2, TouchPhase::Moved, {951, 500})});
    s.Touches({T(1, TouchPhase::Moved, {0, 0}), T(2, TouchPhase::Moved, {1919, 1079})});
    s.Touches({T(1, TouchPhase::Moved, {950, 500}), T(2, TouchPhase::Moved, {951, 500})});
    EXPECT_FLOAT_EQ(r.camera->fieldOfView, 85.0f);
    // Lifting a finger ends the pinch: the next two-finger frame records again.
    s.Touches({T(1, TouchPhase::Stationary, {950, 500})});
    EXPECT_FALSE(r.handler->wasZoomingLastFrame);
    // The pair is now 1700 px apart while the last pinch ended at 1 px. Had that old distance been
    // used, the view would have dropped from 85 to 10.
    s.Touches({T(1, TouchPhase::Moved, {100, 500}), T(3, TouchPhase::Began, {1800, 500})});
    EXPECT_FLOAT_EQ(r.camera->fieldOfView, 85.0f);
    EXPECT_TRUE(s.errors.empty());
}

TEST(CameraHandler, OneFingerPanBelongsToTheFingerThatBeganIt) {
    CameraScene s;
    Rig r(s.scene);
    const Vec3 start = r.rig->position();
    s.Touches({T(4, TouchPhase::Began, {960, 540})});
    EXPECT_EQ(r.rig->position(), start);
    EXPECT_EQ(r.handler->panFingerId, 4);
    // Finger 4 is missing from this frame, yet it remains the owner of the pan: its later move
    // pans without a new Began.
    s.Touches({T(5, TouchPhase::Moved, {1060, 540})});
    EXPECT_EQ(r.rig->position(), start) << "another finger does not pan";
    // The finger has already travelled 100 px here, but the phase decides. The frame must also
    // leave the recorded pan position at 960, since the next one reports the same 1060 as Moved
    // and has to find a difference.
    s.Touches({T(4, TouchPhase::Stationary, {1060, 540})});
    EXPECT_EQ(r.rig->position(), start) << "a finger at rest does not pan";
    s.Touches({T(4, TouchPhase::Moved, {1060, 540})});
    EXPECT_LT(r.rig->position().x, start.x) << "finger right: the rig goes left, the map follows the finger";
    EXPECT_FLOAT_EQ(r.rig->position().y, start.y);
}

TEST(CameraHandler, MouseDragKeepsTheGrabbedGroundUnderThePointer) {
    // Straight down, a pixel covers the same ground everywhere. With a tilt, the rows nearer the
    // horizon cover more, so a fixed number of units per pixel would pass at 90 and let the ground
    // slip at 60 and 45.
    for (float pitch : {90.0f, 60.0f, 45.0f}) {
        SCOPED_TRACE("pitch " + std::to_string(pitch));
        CameraScene s;
        Rig r(s.scene, pitch);
        const Vec2 from(700, 400), to(1150, 720);
        s.Frame();
        // Taken before the press, so it is the world point that the drag has to carry along.
        const Vec3 grabbed = GroundUnder(*r.camera, from);
        s.MouseDown(from);
        EXPECT_EQ(r.handler->lastPanPosition, Vec3(from, 0.0f));
        const Vec3 before = r.rig->position();
        // The drag goes by way of its midpoint, (925, 560), so an error made in one frame would be
        // added to by the next.
        s.MouseTo((from + to) * 0.5f);
        s.MouseTo(to);
        EXPECT_NE(r.rig->position(), before);
        // Projecting the grabbed point again with the moved camera must give the pointer's own
        // pixel, to within half a pixel.
        const Vec3 now = r.camera->WorldToScreenPoint(grabbed);
        EXPECT_NEAR(now.x, to.x, 0.5f);
        EXPECT_NEAR(now.y, to.y, 0.5f);
        EXPECT_FLOAT_EQ(r.rig->position().y, 80.0f);
    }
}

TEST(CameraHandler, MouseDownFrameAndZeroScrollChangeNothing) {
    CameraScene s;
    Rig r(s.scene);
    const Vec3 start = r.rig->position();
    // The pointer rests far from where the press will land. A handler that measured from the last
    // pointer position would make the rig leap by 700 px on the press; it has to record on that
    // frame and move on later ones.
    s.scene.input().SetMousePosition({200, 200});
    s.Frame();
    s.MouseDown({900, 900});
    EXPECT_EQ(r.rig->position(), start);
    EXPECT_FLOAT_EQ(r.camera->fieldOfView, 50.0f);
    // One unit of scroll is worth half a degree, so 0.1 takes 0.05 off 50.
    s.Scroll(0.1f);
    EXPECT_NEAR(r.camera->fieldOfView, 49.95f, 1e-4f);
    // 400 units are worth 200 degrees, well past the whole range, so the result is the limit
    // itself.
    for (int i = 0; i < 400; ++i) s.Scroll(1.0f);
    EXPECT_FLOAT_EQ(r.camera->fieldOfView, 10.0f);
    for (int i = 0; i < 400; ++i) s.Scroll(-1.0f);
    EXPECT_FLOAT_EQ(r.camera->fieldOfView, 85.0f);
}

// A desktop with a touch screen: the mouse and the wheel work while no finger is down, a finger
// takes over while it is down, and a pinch interrupted by the mouse starts again by recording.
TEST(CameraHandler, TouchScreenDesktopKeepsItsMouseAndWheel) {
    CameraScene s;
    Rig r(s.scene, 90.0f);
    CameraZoom* zoom;
    {
        // The second zoom behaviour writes the same fieldOfView as the rig's handler. Its limits
        // match the handler's, so neither clamps what the other has just set.
        Scene::Construction scope(s.scene);
        zoom = r.camera->gameObject().AddComponent<CameraZoom>();
        zoom->FOV_Min = 10.0f;
        zoom->FOV_Max = 85.0f;
    }
    s.scene.input().SetTouchSupported(true);
    const Vec3 start = r.rig->position();
    s.MouseDown({960, 540});
    s.MouseTo({1060, 540});
    EXPECT_LT(r.rig->position().x, start.x) << "the mouse still pans";
    // With the button up, the frames that follow test the wheel and the fingers without a drag
    // running beside them.
    s.scene.input().ReleaseMouse();
    s.Scroll(2.0f);
    EXPECT_NEAR(r.camera->fieldOfView, 48.0f, 1e-4f) << "both behaviours zoom by the wheel, 1 degree each";

    s.Touches({T(1, TouchPhase::Began, {800, 500}), T(2, TouchPhase::Began, {1000, 500})});
    // A frame without fingers has to end the pinch, whose recorded distance was 200 px.
    s.Touches({});
    s.Scroll(0.0f);
    // This pinch begins 400 px apart. Measured against the old 200 px it would take 20 degrees off
    // in each behaviour; a view still at 48 shows that both recorded afresh.
    s.Touches({T(1, TouchPhase::Began, {700, 500}), T(2, TouchPhase::Began, {1100, 500})});
    EXPECT_NEAR(r.camera->fieldOfView, 48.0f, 1e-4f) << "a new pinch does not zoom by the old one's distance";
    s.Touches({T(1, TouchPhase::Moved, {650, 500}), T(2, TouchPhase::Moved, {1150, 500})});
    EXPECT_NEAR(r.camera->fieldOfView, 28.0f, 1e-4f) << "100 px wider: 10 degrees from each behaviour";
}

TEST(CameraHandler, PanStaysInsideItsBounds) {
    CameraScene s;
    Rig r(s.scene, 90.0f);
    r.handler->BoundsX = {-10.0f, 5.0f};
    r.handler->BoundsZ = {-18.0f, -4.0f};
    // The start lies inside both ranges, so the limits reached below come from the drag and not
    // from a clamp on the starting place.
    r.rig->SetPosition(Vec3(0.0f, 80.0f, -10.0f));
    s.MouseDown({960, 540});
    s.MouseTo({1900, 1070});  // drag right and up: the rig goes left and back
    EXPECT_FLOAT_EQ(r.rig->position().x, -10.0f);
    EXPECT_FLOAT_EQ(r.rig->position().z, -18.0f);
    // The same drag carries on back across the window, which shows that a rig held at one limit is
    // free to leave it and reach the opposite one.
    s.MouseTo({0, 0});
    EXPECT_FLOAT_EQ(r.rig->position().x, 5.0f);
    EXPECT_FLOAT_EQ(r.rig->position().z, -4.0f);
    EXPECT_FLOAT_EQ(r.rig->position().y, 80.0f);
}

// A press on the interface (a roster button, the minimap) and a drag on from it: the map stays,
// by mouse and by finger; the next press on the map pans again.
TEST(CameraHandler, ADragThatBeganOnTheInterfaceDoesNotPan) {
    CameraScene s;
    Rig r(s.scene);
    {
        Scene::Construction scope(s.scene);
        GameObject* canvas = s.scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<Widget>();
        GameObject* panel = s.scene.CreateObject("LeftPanel", canvas);
        Widget* w = panel->AddComponent<Widget>();
        // Anchors from 0 to 0.5 across and 0 to 1 up, with no extra size, make the panel cover the
        // left half of the canvas: x = 300 is on it, x = 1200 is off it.
        w->anchorMin = Vec2(0.0f), w->anchorMax = Vec2(0.5f, 1.0f), w->sizeDelta = Vec2(0.0f);
        panel->AddComponent<Panel>();
    }
    UiSystem::Of(s.scene);  // the game installs it with the level; here its first frame is the press
    const Vec3 start = r.rig->position();
    s.MouseDown({300, 540});
    s.MouseTo({900, 540});
    // By now the pointer has left the panel. The place of the press decides for the whole drag,
    // not the place the pointer has reached.
    s.MouseTo({1500, 300});
    EXPECT_EQ(r.rig->position(), start) << "mouse";
    // The release gets a frame of its own, so the finger part below does not start with the mouse
    // still held.
    s.scene.input().ReleaseMouse();
    s.Frame();

    s.Touches({T(1, TouchPhase::Began, {300, 540})});
    s.Touches({T(1, TouchPhase::Moved, {1200, 540})});
    EXPECT_EQ(r.rig->position(), start) << "finger";
    s.Touches({});

    // The counterpart that gives the checks above their meaning: the same rig does pan when the
    // press misses the panel.
    s.MouseDown({1200, 540});
    s.MouseTo({1500, 540});
    EXPECT_LT(r.rig->position().x, start.x) << "a press on the map pans";
    EXPECT_TRUE(s.errors.empty());
}

TEST(CameraZoom, ZoomsFieldOfViewOrOrthographicSizeWithinItsLimits) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        CameraScene s;
        Camera* cam;
        CameraZoom* zoom;
        {
            Scene::Construction scope(s.scene);
            GameObject* o = s.scene.CreateObject("Camera");
            cam = o->AddComponent<Camera>();
            cam->orthographic = ortho;
            cam->orthographicSize = 20.0f;
            cam->fieldOfView = 40.0f;
            zoom = o->AddComponent<CameraZoom>();
            zoom->FOV_Min = 15.0f;
            zoom->FOV_Max = 45.0f;
        }
        // Nobody assigned this camera: the behaviour picked up the one on its own object. The
        // frames below depend on it, hence ASSERT.
        ASSERT_EQ(zoom->_camera.get(), cam);
        // A reference to the value this kind of camera zooms by, so that one set of checks serves
        // both. The other value is copied, to be compared at the end.
        float& zoomed = ortho ? cam->orthographicSize : cam->fieldOfView;
        const float other = ortho ? cam->fieldOfView : cam->orthographicSize;
        const float start = zoomed;
        // 2 units at 0.5 each take 1 off, in degrees or in orthographic size alike.
        s.Scroll(2.0f);
        EXPECT_NEAR(zoomed, start - 1.0f, 1e-4f);
        for (int i = 0; i < 200; ++i) s.Scroll(1.0f);
        EXPECT_FLOAT_EQ(zoomed, 15.0f);
        for (int i = 0; i < 200; ++i) s.Scroll(-1.0f);
        EXPECT_FLOAT_EQ(zoomed, 45.0f);
        EXPECT_FLOAT_EQ(ortho ? cam->fieldOfView : cam->orthographicSize, other) << "the other one is left alone";
        // Touch: the first pinch frame records, the second zooms; nothing pans.
        s.Touches({T(1, TouchPhase::Began, {900, 500}), T(2, TouchPhase::Began, {1000, 500})});
        EXPECT_FLOAT_EQ(zoomed, 45.0f);
        // From 100 px to 200 px apart is 100 px at 0.1, so 45 goes to 35.
        s.Touches({T(1, TouchPhase::Moved, {850, 500}), T(2, TouchPhase::Moved, {1050, 500})});
        EXPECT_NEAR(zoomed, 35.0f, 1e-4f);
        EXPECT_EQ(cam->gameObject().position(), Vec3(0.0f));
    }
}

TEST(CameraView, TogglesItsHeightAndClampsMinLast) {
    CameraScene s;
    GameObject* o;
    CameraView* v;
    {
        Scene::Construction scope(s.scene);
        o = s.scene.CreateObject("Rig");
        v = o->AddComponent<CameraView>();
        v->PositionXMin = -10, v->PositionXMax = 10, v->PositionZMin = -20, v->PositionZMax = 0;
    }
    // Outside the bounds on both axes and at a height that is neither zoom level. One frame must
    // bring x from 50 to 10, z from -50 to -20 and y from 3 to 80.
    o->SetPosition(Vec3(50.0f, 3.0f, -50.0f));
    s.Frame();
    EXPECT_EQ(o->position(), Vec3(10.0f, 80.0f, -20.0f));
    // The call flips between the heights 80 and 40, and the position is checked after the next
    // frame.
    v->SetZoom();
    s.Frame();
    EXPECT_FLOAT_EQ(o->position().y, 40.0f);
    v->SetZoom();
    s.Frame();
    EXPECT_FLOAT_EQ(o->position().y, 80.0f);
    // Inverted bounds: the min test comes last, so the object sits at the min.
    v->PositionXMin = 5, v->PositionXMax = -5;
    // x stands at 10: the max test takes it to -5, then the min test lifts it to 5. The other way
    // round it would end at -5.
    s.Frame();
    EXPECT_FLOAT_EQ(o->position().x, 5.0f);
}

TEST(ViewDrag, StraightDownCameraFollowsThePointerOneToOneAndHoldsItsHeight) {
    CameraScene s;
    GameObject* o;
    ViewDrag* drag;
    Camera* cam;
    {
        Scene::Construction scope(s.scene);
        o = s.scene.CreateObject("View");
        o->SetPosition(Vec3(0.0f, 200.0f, 0.0f));
        o->SetEulerAngles(Vec3(90.0f, 0.0f, 0.0f));
        cam = o->AddComponent<Camera>();
        drag = o->AddComponent<ViewDrag>();
        drag->PositionXMin = -500, drag->PositionXMax = 500, drag->PositionZMin = -500, drag->PositionZMax = 500;
    }
    s.Frame();
    const Vec2 from(600, 300), to(900, 700);
    const Vec3 grabbed = GroundUnder(*cam, from);
    s.MouseDown(from);
    // The drag keeps the object's position from the moment of the press, and the pointer's travel
    // is applied to that.
    EXPECT_EQ(drag->camera_position, Vec3(0.0f, 200.0f, 0.0f));
    EXPECT_EQ(o->position(), Vec3(0.0f, 200.0f, 0.0f)) << "a equals b in the frame the drag begins";
    s.MouseTo(to);
    const Vec3 at = cam->WorldToScreenPoint(grabbed);
    EXPECT_NEAR(at.x, to.x, 0.01f);
    EXPECT_NEAR(at.y, to.y, 0.01f);
    EXPECT_FLOAT_EQ(o->position().y, 200.0f);
    // Bounds apply after the drag; an inverted pair leaves the object at the min.
    ASSERT_LT(o->position().x, -1.0f);
    // The drag has left x below -1, so the max test changes nothing and the min test then puts x
    // at 10. The button is still held, and the same pointer position is sent again just to run a
    // frame.
    drag->PositionXMax = -1.0f;
    drag->PositionXMin = 10.0f;
    s.MouseTo(to);
    EXPECT_FLOAT_EQ(o->position().x, 10.0f);
}

TEST(MouseLookRoot, KeepsItsWorldRotationUnderATurningParent) {
    CameraScene s;
    GameObject* parent;
    GameObject* marker;
    {
        Scene::Construction scope(s.scene);
        parent = s.scene.CreateObject("Parent");
        marker = s.scene.CreateObject("Marker", parent);
        marker->SetLocalPosition(Vec3(0.0f, 0.0f, 2.0f));
        // 90 degrees about x turns the forward axis from +z to -y, the straight-down direction
        // checked below.
        marker->AddComponent<MouseLookRoot>()->Rotation = Vec3(90.0f, 0.0f, 0.0f);
    }
    for (int i = 0; i < 5; ++i) {
        // The parent turns about all three axes before the frame runs, so the marker has to undo
        // that turn within the same frame; by the last pass the angles are (40, 148, 20).
        parent->SetEulerAngles(Vec3(10.0f * i, 37.0f * i, 5.0f * i));
        s.Frame();
        const Vec3 f = marker->forward();
        EXPECT_NEAR(f.x, 0.0f, 1e-5f);
        EXPECT_NEAR(f.y, -1.0f, 1e-5f) << "faces straight down";
        EXPECT_NEAR(f.z, 0.0f, 1e-5f);
        // Only the rotation is held. The position still follows the parent, 2 units along its
        // turned z axis.
        EXPECT_NEAR(glm::length(marker->position() - parent->TransformPoint(Vec3(0.0f, 0.0f, 2.0f))), 0.0f, 1e-4f);
    }
}

TEST(CameraMapBounds, BoundsCoverTheMapMinusTheLookAhead) {
    // Corners are given as (x, z). A positive margin widens the range on every side and a negative
    // one narrows it.
    struct Case {
        Vec2 lo, hi, ahead;
        float margin;
        Vec2 wantMin, wantMax;
    };
    // The rule is min = lo - ahead - margin and max = hi - ahead + margin. With 46 ahead in z that
    // gives -60 - 46 = -106 and 60 - 46 = 14. In the last case the margin of -20 makes the ends
    // cross, 10 against -10, and both become the midpoint 0.
    const Case cases[] = {
        {{-60, -60}, {60, 60}, {0, 0}, 0, {-60, -60}, {60, 60}},
        {{-60, -60}, {60, 60}, {0, 46}, 0, {-60, -106}, {60, 14}},     // tilted camera looks ahead in z
        {{-60, -60}, {60, 60}, {0, 0}, 10, {-70, -70}, {70, 70}},
        {{-10, -10}, {10, 10}, {0, 0}, -20, {0, 0}, {0, 0}},           // too small: pinned to the middle
    };
    for (const Case& c : cases) {
        Vec2 mn, mx;
        CameraMapBounds::Fit(c.lo, c.hi, c.ahead, c.margin, mn, mx);
        EXPECT_EQ(mn, c.wantMin);
        EXPECT_EQ(mx, c.wantMax);
    }
}

// The rig's behaviours and the generator start in no fixed order: whichever starts first, the
// bounds follow the map size the menu stored (8 x 6 cells of 10), not the level data's 20 x 20.
TEST(CameraMapBounds, FollowsTheStoredMapSizeWhicheverStartsFirst) {
    for (const bool rigFirst : {true, false}) {
        SCOPED_TRACE(rigFirst ? "rig created before the generator" : "rig created after the generator");
        // mkdtemp writes the folder's real name over the X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char folder[] = "/tmp/ls-camera-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        {
            // Declared before the kit, whose scene holds a pointer to it, so the store is
            // destroyed after the kit. Both are gone when the enclosing block ends, before the
            // folder is removed.
            SettingsStore store(std::string(folder) + "/settings.db");
            store.SetInt("gen_MapSizeWidth", 8);
            store.SetInt("gen_MapSizeHeight", 6);
            test::WorldKit kit;
            kit.scene.SetStore(&store);
            CameraView* view = nullptr;
            auto makeRig = [&] {
                GameObject* rig = kit.scene.CreateObject("Rig");
                rig->SetPosition(Vec3(0.0f, 80.0f, 0.0f));
                view = rig->AddComponent<CameraView>();
                rig->AddComponent<CameraMapBounds>();  // no camera: no look-ahead
            };
            {
                // Both orders of creation happen inside one scope, so the order is the sole
                // difference between the two passes.
                Scene::Construction scope(kit.scene);
                if (rigFirst) makeRig();
                // A size unlike the stored one, so bounds taken from the level data would show: 20
                // cells would reach from -105 to 95.
                kit.Generate([](GameMapGenerator& g) {
                    g.map.width = 20;
                    g.map.height = 20;
                    g.mapRoadIterations = 1;
                });
                if (!rigFirst) makeRig();
            }
            // One frame must be enough for the bounds to arrive. Eight columns have centres from
            // -40 to 30, and half a cell more on each side gives -45 and 35; six rows give -35 and
            // 25 in the same way.
            kit.scene.RunFrame(1.0f / 60.0f);
            kit.scene.EndFrame();
            // Cell centres at 10 x (x - 4) and 10 x (y - 3), each cell 10 wide.
            EXPECT_FLOAT_EQ(view->PositionXMin, -45.0f);
            EXPECT_FLOAT_EQ(view->PositionXMax, 35.0f);
            EXPECT_FLOAT_EQ(view->PositionZMin, -35.0f);
            EXPECT_FLOAT_EQ(view->PositionZMax, 25.0f);
        }
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
}  // namespace ls
