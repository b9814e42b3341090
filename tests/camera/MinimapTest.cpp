// The minimap over a generated city: a tap moves the middle of the view to the tapped ground,
// and however many agents walk the city, what it draws stays bounded by its dot grid.
#include <gtest/gtest.h>

#include <string>

#include "camera/CameraMapBounds.h"
#include "camera/Minimap.h"
#include "command/UnitController.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/ShapeList.h"
#include "runtime/ui/Widget.h"
#include "../world/WorldTestKit.h"

namespace ls {
namespace {

void Frame(Scene& scene) {
    scene.RunFrame(1.0f / 60.0f);
    scene.EndFrame();
    scene.input().BeginFrame();
}

struct MinimapScene {
    test::WorldKit kit;
    GameObject* rig = nullptr;
    Camera* camera = nullptr;
    CameraMapBounds* bounds = nullptr;
    Minimap* minimap = nullptr;
    ShapeList* shapes = nullptr;
    Widget* widget = nullptr;
    UnitController* units = nullptr;

    MinimapScene() {
        {
            Scene::Construction scope(kit.scene);
            units = kit.controller->gameObject().AddComponent<UnitController>();
            rig = kit.scene.CreateObject("CameraRig");
            rig->SetPosition(Vec3(0.0f, 80.0f, -56.0f));
            GameObject* camObj = kit.scene.CreateObject("Main Camera", rig);
            camObj->SetLocalEulerAngles(Vec3(55.0f, 0.0f, 0.0f));
            camera = camObj->AddComponent<Camera>();
            bounds = rig->AddComponent<CameraMapBounds>();
            bounds->cam = camera;
            // Inside the map by 10, so a tap by its edge shows the bounds holding.
            bounds->Margin = -10.0f;
            GameObject* canvas = kit.scene.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            Widget* full = canvas->AddComponent<Widget>();
            full->anchorMin = Vec2(0.0f), full->anchorMax = Vec2(1.0f), full->sizeDelta = Vec2(0.0f);
            GameObject* m = kit.scene.CreateObject("Minimap", canvas);
            widget = m->AddComponent<Widget>();
            widget->anchorMin = widget->anchorMax = widget->pivot = Vec2(1.0f, 0.0f);
            widget->anchoredPosition = Vec2(-16.0f, 192.0f);
            widget->sizeDelta = Vec2(300.0f);
            shapes = m->AddComponent<ShapeList>();
            minimap = m->AddComponent<Minimap>();
            minimap->rig = rig->ref();
            minimap->cam = camera;
        }
        kit.Generate([](GameMapGenerator& g) {
            g.map.width = 10;
            g.map.height = 10;
            g.mapRoadIterations = 3;
        });
        Frame(kit.scene);
    }
    GameObject* Agent(const char* name, Vec3 at) {
        Scene::Construction scope(kit.scene);
        GameObject* o = kit.scene.CreateObject(name);
        o->SetPosition(at);
        return o;
    }
};

TEST(Minimap, TapMovesTheMiddleOfTheViewToTheTappedGround) {
    MinimapScene s;
    ASSERT_GT(s.shapes->rects.size(), 0u) << "the city is drawn once it is built";
    // 10 x 10 cells of 10 from -55: the widget shows that square.
    EXPECT_EQ(s.minimap->shownMin(), Vec2(-55.0f));
    EXPECT_FLOAT_EQ(s.minimap->shownSide(), 100.0f);
    const UiRect r = s.widget->ScreenRect();
    const Vec2 tap = r.min + r.size * Vec2(0.3f, 0.6f);
    Input& in = s.kit.scene.input();
    in.SetMousePosition(tap);
    in.PressMouse();
    Frame(s.kit.scene);
    in.ReleaseMouse();
    Frame(s.kit.scene);
    Vec3 centre;
    ASSERT_TRUE(s.bounds->ViewCentre(centre));
    EXPECT_NEAR(centre.x, -25.0f, 0.01f);
    EXPECT_NEAR(centre.z, 5.0f, 0.01f);
    EXPECT_FLOAT_EQ(s.rig->position().y, 80.0f);

    // A tap by the map's corner: the view goes as far as the bounds let it, no further.
    in.SetMousePosition(r.min + Vec2(1.0f));
    in.PressMouse();
    Frame(s.kit.scene);
    in.ReleaseMouse();
    Frame(s.kit.scene);
    ASSERT_TRUE(s.bounds->ViewCentre(centre));
    EXPECT_NEAR(centre.x, -45.0f, 0.01f);
    EXPECT_NEAR(centre.z, -45.0f, 0.01f);

    // A press elsewhere never moves the view through the map.
    const Vec3 before = s.rig->position();
    in.SetMousePosition(Vec2(400.0f, 700.0f));
    in.PressMouse();
    Frame(s.kit.scene);
    in.ReleaseMouse();
    Frame(s.kit.scene);
    EXPECT_EQ(s.rig->position(), before);
    // The hand-made city has no walkable ground; nothing else may complain.
    for (const std::string& e : s.kit.errors) EXPECT_NE(e.find("navigation mesh"), std::string::npos) << e;
}

TEST(Minimap, DotsAreBinnedSoACrowdCostsNoMoreThanTheGrid) {
    MinimapScene s;
    const size_t city = s.shapes->rects.size();
    // A crowd across the whole map, a zombie among civilians, and a soldier.
    for (int i = 0; i < 20000; ++i)
        s.units->Humans.push_back(s.Agent("Human", Vec3(-54.0f + static_cast<float>(i % 200) * 0.5f, 0.0f,
                                                        -54.0f + static_cast<float>(i / 200) * 0.99f))->ref());
    s.units->Zombies.push_back(s.Agent("Zombie", Vec3(10.2f, 0.0f, 20.3f))->ref());
    s.units->Soldiers.push_back(s.Agent("Soldier", Vec3(-30.0f, 0.0f, -30.0f))->ref());
    s.minimap->Refresh();
    EXPECT_EQ(s.minimap->Civilians, 20000);
    EXPECT_EQ(s.minimap->Zombies, 1);
    EXPECT_EQ(s.minimap->Units, 1);
    const size_t grid = static_cast<size_t>(s.minimap->DotGrid);
    EXPECT_LE(s.shapes->rects.size(), city + grid * grid + 1);
    auto shownAt = [&](Vec3 world, const Vec4& color) {
        const Vec2 f = (Vec2(world.x, world.z) - s.minimap->shownMin()) / s.minimap->shownSide();
        for (size_t i = city; i < s.shapes->rects.size(); ++i) {
            const ShapeList::Rect& q = s.shapes->rects[i];
            if (q.color == color && f.x >= q.min.x && f.x <= q.max.x && f.y >= q.min.y && f.y <= q.max.y) return true;
        }
        return false;
    };
    EXPECT_TRUE(shownAt(Vec3(10.2f, 0.0f, 20.3f), s.minimap->ZombieColor)) << "a zombie shows above the civilians of its bin";
    EXPECT_TRUE(shownAt(Vec3(-30.0f, 0.0f, -30.0f), s.minimap->UnitColor));
    EXPECT_TRUE(shownAt(Vec3(-54.0f, 0.0f, -54.0f), s.minimap->CivilianColor));
    // The outline of what the camera sees, four sides, and a cross at its middle.
    EXPECT_EQ(s.shapes->lines.size(), 6u);
}

}  // namespace
}  // namespace ls
