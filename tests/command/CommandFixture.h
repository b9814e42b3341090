#pragma once
// The controller object of MatchFixture plus a world to tap on: a camera looking straight down
// so that one screen pixel is 0.01 world units (pixel (x, y) from the bottom left lies over
// world (x / 100, 0, y / 100)), a ground plane, a cursor marker and roster entries built in code.
#include <memory>
#include <string>
#include <vector>

#include "../match/MatchFixture.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/Camera.h"

namespace ls::test {

inline constexpr int kPlacedLayer = 11;

class CommandFixture : public MatchFixture {
public:
    std::vector<std::unique_ptr<Template>> templates;
    GameObject* ground = nullptr;
    GameObject* cursorObject = nullptr;

    CommandFixture() {
        GameObject* cam = scene.CreateObject("Camera");
        cam->SetTag("MainCamera");
        cam->SetPosition({9.6f, 50.0f, 5.4f});
        cam->SetEulerAngles({90.0f, 0.0f, 0.0f});
        Camera* camera = cam->AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 5.4f;
        ground = Box("Ground", "Untagged", {9.6f, -0.5f, 5.4f}, {40.0f, 1.0f, 40.0f});
        cursorObject = scene.CreateObject("Cursor");
    }

    // A solid box collider on its own object. Built inside a construction scope, so the collider
    // joins the physics world with its size set, as a collider from level data does.
    GameObject* Box(const std::string& name, const std::string& tag, const Vec3& centre, const Vec3& size,
                    int layer = 0, Scene* in = nullptr) {
        Scene& target = in ? *in : scene;
        Scene::Construction scope(target);
        GameObject* o = target.CreateObject(name);
        o->SetTag(tag);
        o->SetLayer(layer);
        o->SetPosition(centre);
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }

    // A template of a placeable unit: a small box on the placed layer with a child.
    TemplateRef UnitTemplate(const std::string& name) {
        GameObject* root = Box(name, "Untagged", Vec3(0.0f), {0.4f, 0.4f, 0.4f}, kPlacedLayer, &scene.templates());
        scene.templates().CreateObject("Look", root);
        templates.push_back(std::make_unique<Template>("templates/" + name + ".json"));
        templates.back()->SetRoot(root->ref());
        return TemplateRef{templates.back().get()};
    }

    // The no-space marker: a bare object, nothing to hit.
    TemplateRef CrossTemplate() {
        GameObject* root = scene.templates().CreateObject("Cross");
        templates.push_back(std::make_unique<Template>("templates/Cross.json"));
        templates.back()->SetRoot(root->ref());
        return TemplateRef{templates.back().get()};
    }

    // One roster entry with its button, indicators and highlight.
    Unit Entry(const std::string& name, int32_t maxValue = 0, float recharge = 0.0f, std::vector<std::string> restricted = {},
               float radius = 0.5f, int templateCount = 1) {
        Unit u;
        u.Unit_name = name;
        u.Unit_enabled = true;
        u.Unit_max_value = maxValue;
        u.Unit_time_reset_current = recharge;
        u.Unit_restricted_tags = std::move(restricted);
        u.Unit_need_space_radius = radius;
        for (int i = 0; i < templateCount; ++i) u.Unit_prefab.push_back(UnitTemplate(name + std::to_string(i)));
        GameObject* button = scene.CreateObject("Button" + name);
        u.Unit_button = button->AddComponent<Button>();
        u.Unit_radial = scene.CreateObject("Radial" + name, button)->AddComponent<Image>();
        u.Unit_img_extra = scene.CreateObject("Extra" + name, button);
        u.Unit_text_extra = scene.CreateObject("Count" + name, button)->AddComponent<Text>();
        u.Unit_select = scene.CreateObject("Select" + name, button)->AddComponent<Image>();
        return u;
    }

    template <class F>
    void BuildRoster(F&& configure) {
        Build([&](MatchFixture&) {
            units->cursor = cursorObject;
            units->layermaskSelect = LayerMask::DefaultRaycast();
            units->Cross_prefab = CrossTemplate();
            configure(*this);
        });
    }

    // The standard roster of the playable level, in its order.
    void BuildStandardRoster() {
        BuildRoster([](CommandFixture& f) {
            const std::vector<std::string> crowd = {"Zombie", "Human", "Vehicle", "LevelBorder", "Water", "UI"};
            f.units->GameUnits = {
                f.Entry("Helicopter", 1, 2.0f, crowd), f.Entry("Soldier", 2, 0.0f, crowd, 0.5f, 2),
                f.Entry("Snipers", 1, 0.0f, crowd, 0.5f, 2), f.Entry("Hummer", 1, 0.0f, crowd, 0.5f, 2),
                f.Entry("Hazards", 1, 1.0f, crowd), f.Entry("Mines", 3, 0.0f, crowd),
                f.Entry("C4", 4, 0.0f, crowd), f.Entry("AirStrike", 0, 1.0f, {"LevelBorder"}),
                f.Entry("Artillery", 0, 1.0f, {"LevelBorder"}),
            };
        });
    }

    Unit& entry(int i) { return units->GameUnits[static_cast<size_t>(i)]; }

    // Pointer input in screen pixels from the bottom left; each call is one frame.
    void Down(float x, float y) {
        scene.input().SetMousePosition({x, y});
        scene.input().PressMouse();
        Frame();
    }
    void Move(float x, float y) {
        scene.input().SetMousePosition({x, y});
        Frame();
    }
    void Up(float x, float y) {
        scene.input().SetMousePosition({x, y});
        scene.input().ReleaseMouse();
        Frame();
    }
    void Tap(float x, float y) {
        Down(x, y);
        Up(x, y);
    }
    // The console lines since the last call, one per entry.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        std::string text = consoleLabel->text;
        size_t start = 0;
        for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            out.push_back(text.substr(start, nl - start));
        consoleLabel->SetText("");
        return out;
    }
    std::string LastLine() {
        std::vector<std::string> l = Lines();
        return l.empty() ? "" : l.back();
    }
};

}  // namespace ls::test
