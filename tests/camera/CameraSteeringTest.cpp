// The rig as the playable level builds it, over generated maps of every size: the zoom toggle,
// the wheel, key and edge pans and the turn keep the middle of the view over the map and the
// rig in the ground plane; PanSpeed scales a drag; a tilted handler pans over the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera/CameraHandler.h"
#include "camera/CameraMapBounds.h"
#include "camera/CameraSteering.h"
#include "camera/CameraView.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Panel.h"
#include "runtime/ui/Widget.h"
#include "../world/WorldTestKit.h"

namespace ls {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kMargin = 5.0f;

void Frame(Scene& scene) {
    scene.RunFrame(kDt);
    scene.EndFrame();
    scene.input().BeginFrame();
}

// The level's rig: height 80 (40 zoomed in), camera pitched 55 degrees, field of view 50.
struct LevelRig {
    GameObject* rig = nullptr;
    Camera* camera = nullptr;
    CameraHandler* handler = nullptr;
    CameraView* view = nullptr;
    CameraMapBounds* bounds = nullptr;
    CameraSteering* steering = nullptr;

    explicit LevelRig(Scene& scene) {
        Scene::Construction scope(scene);
        rig = scene.CreateObject("CameraRig");
        rig->SetPosition(Vec3(0.0f, 80.0f, -56.0f));
        GameObject* camObj = scene.CreateObject("Main Camera", rig);
        camObj->SetLocalEulerAngles(Vec3(55.0f, 0.0f, 0.0f));
        camera = camObj->AddComponent<Camera>();
        camera->fieldOfView = 50.0f;
        handler = rig->AddComponent<CameraHandler>();
        handler->cam = camera;
        handler->ZoomBounds = {20.0f, 70.0f};
        handler->ZoomSpeedMouse = 30.0f;
        view = rig->AddComponent<CameraView>();
        bounds = rig->AddComponent<CameraMapBounds>();
        bounds->cam = camera;
        bounds->Margin = kMargin;
        steering = rig->AddComponent<CameraSteering>();
        steering->cam = camera;
    }
    Vec3 Centre() const {
        Vec3 c(NAN);
        EXPECT_TRUE(bounds->ViewCentre(c));
        return c;
    }
};

// Holds keys for `seconds` of frames.
void Hold(Scene& scene, std::initializer_list<Key> keys, float seconds) {
    for (Key k : keys) scene.input().PressKey(k);
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) Frame(scene);
    for (Key k : keys) scene.input().ReleaseKey(k);
}

TEST(CameraSteering, ZoomToggleWheelKeysAndTurnKeepTheViewOverTheMapAtEverySize) {
    for (int size : {4, 7, 20, 55, 100}) {
        SCOPED_TRACE("map " + std::to_string(size) + " x " + std::to_string(size));
        test::WorldKit kit;
        LevelRig r(kit.scene);
        kit.Generate([&](GameMapGenerator& g) {
            g.map.width = size;
            g.map.height = size;
            g.mapRoadIterations = 2;
        });
        Frame(kit.scene);
        ASSERT_TRUE(r.bounds->fitted());
        const Vec2 lo = r.bounds->mapMin() - Vec2(kMargin + 0.01f), hi = r.bounds->mapMax() + Vec2(kMargin + 0.01f);
        auto overTheMap = [&](const char* step) {
            SCOPED_TRACE(step);
            const Vec3 c = r.Centre();
            EXPECT_GE(c.x, lo.x);
            EXPECT_LE(c.x, hi.x);
            EXPECT_GE(c.z, lo.y);
            EXPECT_LE(c.z, hi.y);
            EXPECT_FLOAT_EQ(r.rig->position().y, r.view->Zoom ? 40.0f : 80.0f) << "pans and turns stay in the ground plane";
        };
        // Near corner, then toggle: the zoomed-in rig looks half as far ahead, and bounds fitted
        // for the far height would leave the centre 28 units short of the map.
        Hold(kit.scene, {Key::Down, Key::A}, 10.0f);
        overTheMap("near corner");
        r.view->SetZoom();
        Frame(kit.scene);
        overTheMap("zoomed in at the near corner");
        r.view->SetZoom();
        Frame(kit.scene);
        Hold(kit.scene, {Key::Up, Key::D}, 12.0f);
        overTheMap("far corner");
        r.view->SetZoom();
        Frame(kit.scene);
        overTheMap("zoomed in at the far corner");
        kit.scene.input().AddScroll(0.1f);
        Frame(kit.scene);
        EXPECT_NEAR(r.camera->fieldOfView, 47.0f, 1e-4f) << "one notch is a visible step";
        Hold(kit.scene, {Key::E}, 1.0f);
        overTheMap("turned a quarter");
        EXPECT_NEAR(r.steering->Heading, 90.0f, 1.0f);
        Hold(kit.scene, {Key::S, Key::Left}, 16.0f);
        overTheMap("turned, near corner");
        r.view->SetZoom();
        Frame(kit.scene);
        overTheMap("zoomed out again, turned");
        Hold(kit.scene, {Key::Q}, 2.5f);
        Hold(kit.scene, {Key::W, Key::A}, 10.0f);
        overTheMap("turned back past the start");
    }
}

TEST(CameraSteering, KeysEdgesAndTurnMoveAlongTheRigsHeadingOverTheGround) {
    test::WorldKit kit;
    LevelRig r(kit.scene);
    kit.Generate([](GameMapGenerator& g) {
        g.map.width = 100;
        g.map.height = 100;
        g.mapRoadIterations = 2;
    });
    Frame(kit.scene);
    Scene& s = kit.scene;
    auto moved = [&](auto&& act) {
        const Vec3 before = r.rig->position();
        act();
        return r.rig->position() - before;
    };
    // One second of W at 0.8 views a second: 0.8 of the screen's ground height at its middle.
    const float span = 2.0f * glm::distance(r.Centre(), r.camera->gameObject().position()) * std::tan(glm::radians(25.0f));
    Vec3 d = moved([&] { Hold(s, {Key::W}, 1.0f); });
    EXPECT_NEAR(d.z, 0.8f * span, 0.02f * span);
    EXPECT_NEAR(d.x, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(d.y, 0.0f);
    d = moved([&] { Hold(s, {Key::Left, Key::Right}, 0.5f); });
    EXPECT_EQ(d, Vec3(0.0f)) << "opposite keys cancel";

    // A quarter turn with E keeps the middle of the view where it was; W then goes along +x.
    const Vec3 centre = r.Centre();
    Hold(s, {Key::E}, 1.0f);
    EXPECT_NEAR(glm::distance(r.Centre(), centre), 0.0f, 0.05f);
    EXPECT_NEAR(r.steering->Heading, 90.0f, 0.01f);
    d = moved([&] { Hold(s, {Key::W}, 0.5f); });
    EXPECT_GT(d.x, 0.3f * span);
    EXPECT_NEAR(d.z, 0.0f, 0.01f * span);

    // The edge bands: only a free pointer inside the window, over no interface, pans.
    GameObject* shade;
    {
        Scene::Construction scope(s);
        shade = s.CreateObject("PauseShade");
        shade->AddComponent<Canvas>();
        Widget* w = shade->AddComponent<Widget>();
        w->anchorMin = Vec2(0.0f), w->anchorMax = Vec2(1.0f), w->sizeDelta = Vec2(0.0f);
        shade->AddComponent<Panel>();
        shade->SetActive(false);
    }
    struct EdgeCase {
        const char* what;
        Vec2 pointer;
        bool inside, button, shaded;
        bool pans;
    };
    const EdgeCase cases[] = {
        {"right edge", {1915, 540}, true, false, false, true},
        {"middle", {960, 540}, true, false, false, false},
        {"pointer left the window", {1915, 540}, false, false, false, false},
        {"button held: a drag", {1915, 540}, true, true, false, false},
        {"pause menu's shade", {1915, 540}, true, false, true, false},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        shade->SetActive(c.shaded);
        s.input().SetMouseInside(c.inside);
        s.input().SetMousePosition(c.pointer);
        if (c.button) s.input().PressMouse();
        const Vec3 before = r.rig->position();
        Frame(s);
        s.input().SetMousePosition(c.pointer);
        d = moved([&] { for (int i = 0; i < 30; ++i) Frame(s); });
        if (c.button) s.input().ReleaseMouse();
        if (c.pans) {
            // Turned a quarter: the screen's right is the ground's -z.
            EXPECT_LT(d.z, -0.2f * span);
            EXPECT_NEAR(d.x, 0.0f, 0.01f * span);
        } else {
            EXPECT_NEAR(glm::length(r.rig->position() - before), 0.0f, 1e-4f);
        }
    }
    EXPECT_EQ(CameraSteering::EdgeDirection({0, 1079}, {1920, 1080}, 8), Vec2(-1, 1));
}

// A drag with PanSpeed at the construction value keeps the grabbed ground under the pointer;
// other values scale the move. On a tilted object (the handler on the camera itself) the pan
// still slides over the ground: its height never changes.
TEST(CameraHandler, PanSpeedScalesTheDragAndATiltedHandlerPansOverTheGround) {
    struct Case {
        float speed;
        bool onCamera;
    };
    for (const Case c : {Case{20, false}, Case{40, false}, Case{10, false}, Case{20, true}, Case{40, true}}) {
        SCOPED_TRACE("PanSpeed " + std::to_string(c.speed) + (c.onCamera ? " on the tilted camera" : " on the rig"));
        Scene scene;
        GameObject* rig;
        Camera* camera;
        CameraHandler* h;
        {
            Scene::Construction scope(scene);
            rig = scene.CreateObject("Rig");
            rig->SetPosition(Vec3(0.0f, 80.0f, 0.0f));
            rig->SetEulerAngles(Vec3(0.0f, 30.0f, 0.0f));
            GameObject* camObj = scene.CreateObject("Camera", rig);
            camObj->SetLocalEulerAngles(Vec3(55.0f, 0.0f, 0.0f));
            camera = camObj->AddComponent<Camera>();
            h = (c.onCamera ? camObj : rig)->AddComponent<CameraHandler>();
            h->cam = camera;
            h->PanSpeed = c.speed;
            h->BoundsX = {-1000.0f, 1000.0f};
            h->BoundsZ = {-1000.0f, 1000.0f};
        }
        GameObject& moving = c.onCamera ? camera->gameObject() : *rig;
        Frame(scene);
        const Vec2 from(700, 400), to(1100, 640);
        const Ray r0 = camera->ScreenPointToRay(from);
        const Vec3 grabbed = r0.origin + r0.direction * (-r0.origin.y / r0.direction.y);
        const Ray r1 = camera->ScreenPointToRay(to);
        const Vec3 target = r1.origin + r1.direction * (-r1.origin.y / r1.direction.y);
        const Vec3 start = moving.position();
        scene.input().SetMousePosition(from);
        scene.input().PressMouse();
        Frame(scene);
        scene.input().SetMousePosition(to);
        Frame(scene);
        const Vec3 move = moving.position() - start;
        EXPECT_NEAR(move.y, 0.0f, 1e-4f);
        // A 1:1 grab moves the object by grabbed - target; PanSpeed scales that.
        const Vec3 want = (grabbed - target) * (c.speed / CameraHandler::kGrabPanSpeed);
        EXPECT_NEAR(move.x, want.x, 0.01f);
        EXPECT_NEAR(move.z, want.z, 0.01f);
    }
}

}  // namespace
}  // namespace ls
