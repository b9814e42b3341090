// The placement preview on level 1 as it ships: its reach for every roster kind against the
// numbers in the kinds' own template files, and a scripted headless match whose dump shows the
// preview while a kind is selected and the rings on the units placed.
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "combat/UnitSniper.h"
#include "command/PlacementPreview.h"
#include "command/UnitController.h"
#include "common/GameProcess.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/HeadlessPlatform.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/scene/Scene.h"

namespace ls::test {
namespace {

using nlohmann::json;

json ReadData(const std::string& path) {
    std::ifstream in(std::string(LS_SOURCE_DATA_DIR) + "/" + path);
    return json::parse(in, nullptr, false);
}

// The first component of class `cls` on the root of a template or on one of its children.
const json& ListOf(const json& node, const char* key) {
    static const json kNone = json::array();
    return node.contains(key) ? node[key] : kNone;
}

const json* ComponentIn(const json& node, const std::string& cls) {
    for (const json& c : ListOf(node, "components"))
        if (c["class"] == cls) return &c;
    for (const json& child : ListOf(node, "children"))
        if (const json* c = ComponentIn(child, cls)) return c;
    return nullptr;
}

json* MutableComponentIn(json& node, const std::string& cls) {
    if (node.contains("components"))
        for (json& c : node["components"])
            if (c["class"] == cls) return &c;
    if (node.contains("children"))
        for (json& child : node["children"])
            if (json* c = MutableComponentIn(child, cls)) return c;
    return nullptr;
}

// A template as the loader makes it: one written as another template with a few fields set
// (the campaign's helicopter variants) is that template with those fields replaced.
json ReadTemplate(const std::string& path) {
    json t = ReadData(path);
    if (!t.contains("template")) return t;
    json base = ReadTemplate(t["template"].get<std::string>());
    for (const json& set : ListOf(t, "set"))
        if (json* c = MutableComponentIn(base, set["class"].get<std::string>()))
            for (const auto& [key, value] : set.items())
                if (key != "class") (*c)[key] = value;
    return base;
}

float KillRadius(const std::string& explosionTemplate) {
    const json t = ReadData(explosionTemplate);
    const json* e = ComponentIn(t, "Explosion");
    return e ? std::max((*e)["KillRadiusMin"].get<float>(), (*e)["KillRadiusMax"].get<float>()) : -1.0f;
}

// The sensing volume's box of a template: the child whose UnitTrigger sits beside a BoxCollider.
const json* SensingBox(const json& root) {
    for (const json& child : ListOf(root, "children")) {
        if (!ComponentIn(child, "UnitTrigger")) continue;
        if (const json* box = ComponentIn(child, "BoxCollider")) return box;
    }
    return nullptr;
}

// What the kind's reach should be, read from its template file as a designer wrote it: the
// diameter (circle) or the width and length (sector, box).
struct Expected {
    std::string shape;
    float across = 0, along = 0;
};

Expected ExpectedReach(const std::string& kind, const std::string& prefab, float height) {
    const json t = ReadTemplate(prefab);
    auto circle = [](float r) { return Expected{"circle", 2 * r, 2 * r}; };
    if (kind == "Soldier") return circle((*ComponentIn(t, "UnitPolice"))["shoot_range"].get<float>());
    if (kind == "Helicopter") return circle((*ComponentIn(t, "UnitHelicopter"))["HeliEvacDistanse"].get<float>());
    if (kind == "Mines") return circle(KillRadius((*ComponentIn(t, "UnitMine"))["ExplosionPrefab"]));
    if (kind == "C4") return circle(KillRadius((*ComponentIn(t, "UnitC4"))["ExplosionPrefab"]));
    if (kind == "Hazards") {
        const json member = ReadData((*ComponentIn(t, "Spawner"))["SpawnerPrefab"]);
        return circle((*ComponentIn(member, "UnitHazard"))["shoot_range"].get<float>());
    }
    if (kind == "AirStrike" || kind == "Artillery") {
        const json& air = *ComponentIn(t, "AirSupportUnit");
        const float half = air["spawnRadius"].get<float>() + KillRadius(air["explosionPrefab"]);
        return {"box", 2 * half, 2 * half};
    }
    if (kind == "Hummer") {
        const json& size = (*SensingBox(t))["size"];
        return {"box", size[0].get<float>(), size[2].get<float>()};
    }
    if (kind == "Snipers") {
        // The sector lies flat (a quarter turn about x): its height in the file is its length.
        const json& size = (*SensingBox(t))["size"];
        const float across = height + UnitSniper::kSectorBase;
        return {"sector", size[0].get<float>() * across, size[1].get<float>() * across};
    }
    return {};
}

TEST(PreviewOnLevel1, EveryKindShowsTheReachItsTemplateGives) {
    CommandLine options;
    options.headless = true;
    options.level = 1;
    options.seed = 11;
    options.settingsPath = ProcessTempPath("ls_preview_", "settings.db");
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((options.settingsPath + suffix).c_str());
    Engine engine(options);
    std::string error;
    ASSERT_TRUE(engine.Start(error)) << error;
    HeadlessPlatform platform(options.dt);
    ASSERT_TRUE(engine.Tick(platform));
    Scene& scene = engine.scene();
    UnitController* units = scene.FindFirst<UnitController>();
    PlacementPreview* preview = scene.FindFirst<PlacementPreview>();
    ASSERT_TRUE(units && preview);
    const json level = ReadData("levels/level1.json");
    const json* roster = nullptr;
    for (const json& o : level["objects"])
        if (const json* c = ComponentIn(o, "UnitController")) roster = &(*c)["GameUnits"];
    ASSERT_NE(roster, nullptr);
    ASSERT_EQ(roster->size(), units->GameUnits.size());

    // Over the road at (10, 0, -4) in the far view (the screen's origin is at the bottom left).
    scene.input().SetMousePosition({1081.0f, 1080.0f - 580.0f});
    for (size_t i = 0; i < roster->size(); ++i) {
        const std::string kind = (*roster)[i]["Unit_name"];
        SCOPED_TRACE(kind);
        units->UnitSelect(static_cast<int32_t>(i));
        ASSERT_TRUE(engine.Tick(platform));
        ASSERT_TRUE(preview->shown);
        const Expected want = ExpectedReach(kind, (*roster)[i]["Unit_prefab"][0], preview->gameObject().position().y);
        ASSERT_FALSE(want.shape.empty());
        EXPECT_EQ(preview->reachShape, want.shape);
        const bool circle = want.shape == "circle";
        GameObject* drawn = (circle ? preview->reach : preview->area).get();
        ASSERT_TRUE(drawn && drawn->activeInHierarchy());
        const Vec2 size = drawn->GetComponent<SpriteRenderer>()->size;
        EXPECT_NEAR(size.x, want.across, 1e-3f);
        EXPECT_NEAR(size.y, want.along, 1e-3f);
        EXPECT_EQ((circle ? preview->area : preview->reach).get()->activeSelf(), false) << "only one reach is drawn";
        EXPECT_NEAR(preview->footprintRadius, (*roster)[i]["Unit_need_space_radius"].get<float>(), 1e-5f);
    }

    // On the roof of the tower at (0, -20) a sniper's sector is drawn as far as it would see from there.
    size_t snipers = 0;
    while (snipers < roster->size() && (*roster)[snipers]["Unit_name"] != "Snipers") ++snipers;
    ASSERT_LT(snipers, roster->size());
    units->UnitSelect(static_cast<int32_t>(snipers));
    scene.input().SetMousePosition({960.0f, 1080.0f - 525.0f});
    ASSERT_TRUE(engine.Tick(platform));
    const float roof = preview->gameObject().position().y;
    EXPECT_GT(roof, 10.0f);
    EXPECT_EQ(preview->result, "Place");
    const Expected high = ExpectedReach("Snipers", (*roster)[snipers]["Unit_prefab"][0], roof);
    EXPECT_NEAR(preview->areaSize.y, high.along, 1e-3f);
    EXPECT_NEAR(preview->area.get()->GetComponent<SpriteRenderer>()->size.x, high.across, 1e-3f);
    // ... and drawn on the streets it covers, where the sniper's own sector lies, not up on the roof.
    EXPECT_NEAR(preview->area.get()->position().y, UnitSniper::kSectorHeight, 0.1f);
}

const json* Component(const json& object, const std::string& cls) {
    for (const json& c : object["components"])
        if (c["class"] == cls) return &c;
    return nullptr;
}

TEST(PreviewOnLevel1, AScriptedMatchDumpsThePreviewAndTheRingsOfPlacedUnits) {
    const std::string dumpPath = ProcessTempPath("ls_preview_", "dump.json");
    const std::string settings = ProcessTempPath("ls_preview_", "play.db");
    std::remove(dumpPath.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    const GameRun run = RunGameCommand(std::string(LS_BINARY) + " --headless --level 1 --seed 11 --seconds 6.5 --script " +
                                       LS_TEST_DIR + "/preview-level1.script --dump " + dumpPath + " --settings " + settings);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("has no receiver"), std::string::npos) << run.output;
    std::ifstream in(dumpPath);
    const json dump = json::parse(in, nullptr, false);
    ASSERT_TRUE(dump.is_object());
    std::map<int64_t, const json*> byId;
    for (const json& o : dump["objects"]) byId[o["id"].get<int64_t>()] = &o;
    auto childOf = [&](const json& parent, const std::string& name) -> const json* {
        for (const json& o : dump["objects"])
            if (o["parent"] == parent["id"] && o["name"] == name) return &o;
        return nullptr;
    };

    const json* previewObject = nullptr;
    for (const json& o : dump["objects"])
        if (Component(o, "PlacementPreview")) previewObject = &o;
    ASSERT_NE(previewObject, nullptr);
    const json& preview = *Component(*previewObject, "PlacementPreview");
    EXPECT_EQ(preview["shown"], true);
    EXPECT_EQ(preview["UnitID"], 1);
    EXPECT_EQ(preview["result"], "Place");
    EXPECT_NEAR((*previewObject)["position"][0].get<float>(), 10.0f, 0.3f);
    EXPECT_NEAR((*previewObject)["position"][2].get<float>(), -4.0f, 0.3f);
    const json* reach = childOf(*previewObject, "Reach");
    ASSERT_NE(reach, nullptr);
    EXPECT_EQ((*reach)["active"], true);
    const json soldier = ReadData("templates/combat/Soldier.json");
    const float range = (*ComponentIn(soldier, "UnitPolice"))["shoot_range"].get<float>();
    EXPECT_NEAR((*Component(*reach, "SpriteRenderer"))["size"][0].get<float>(), 2 * range, 1e-3f);
    const json* footprint = childOf(*previewObject, "Footprint");
    ASSERT_NE(footprint, nullptr);
    EXPECT_EQ((*Component(*footprint, "SpriteRenderer"))["color"], preview["colorPlace"]);

    // Every unit placed before the start wears its ring.
    const json* controller = nullptr;
    for (const json& o : dump["objects"])
        if (const json* c = Component(o, "UnitController")) controller = c;
    ASSERT_NE(controller, nullptr);
    int placed = 0;
    for (const json& entry : (*controller)["GameUnits"]) {
        for (const json& id : entry["Unit_object_list"]) {
            ++placed;
            const json& unit = *byId.at(id.get<int64_t>());
            const json* ring = childOf(unit, "Ring");
            if (!ring) {
                for (const json& o : dump["objects"])  // a figure's ring rides on its body
                    if (o["parent"] == unit["id"] && (ring = childOf(o, "Ring"))) break;
            }
            ASSERT_NE(ring, nullptr) << entry["Unit_name"];
            EXPECT_EQ((*ring)["activeInHierarchy"], true) << entry["Unit_name"];
            EXPECT_EQ((*Component(*ring, "SpriteRenderer"))["sprite"], "ring") << entry["Unit_name"];
        }
    }
    EXPECT_EQ(placed, 5) << "a soldier, a sniper, the vehicle, a mine and a charge";
}

}  // namespace
}  // namespace ls::test
