/*
 * Loads small levels from JSON text into a fresh scene and checks either the objects that result
 * or the exact error line. The text is passed in directly, while the templates, level parts and
 * level list it refers to are read from the tests' data folder. Good levels are checked by
 * following references between the created objects. Bad ones must fail with a DataError whose
 * message names the file, the path inside it and what was expected there, and must leave the scene
 * empty.
 */
#include <gtest/gtest.h>

#include "TestBehaviours.h"
#include "runtime/data/DataLoader.h"

namespace ls::test {
namespace {

// Relative paths in the level texts below, such as templates/pair.json and levels/part.json, are
// resolved against this folder.
const std::string kData = std::string(LS_TEST_DIR) + "/data";

// A scene with a loader bound to it, built anew wherever a test must not see ids or objects from
// an earlier load. The scene is declared first because the loader is constructed from it, and it
// therefore also outlives the loader.
struct Loaded {
    Scene scene;
    DataLoader loader{scene, DataFolder(kData)};
    Loaded() {
        // The sink discards every log line, so tests judge a load by its exception and its objects
        // and not by log output.
        scene.log().SetSink([](LogLevel, const std::string&) {});
        // Layer names are checked against the level list, so it has to be loaded before any level
        // text.
        loader.LoadLevelList();
    }
    // The one line a bad level gives, or "" when it loads.
    std::string ErrorOf(const std::string& text) {
        // Only DataError is turned into text. Any other exception leaves this function and fails
        // the test, so a crash-like error can't pass for a proper refusal.
        try {
            loader.LoadLevelText("bad.json", text);
        } catch (const DataError& e) {
            return e.what();
        }
        return "";
    }
};

TEST(LevelLoader, TemplateInstancesCopyTheTreeAndRemapTheirReferences) {
    Loaded l;
    // Two instances of one template: the first overrides name, position and one component field,
    // the second only its position. Tag, layer and numbers aren't given here, so the values
    // checked below must come from the template.
    l.loader.LoadLevelText("level.json", R"({"objects": [
        {"id": "p", "template": "templates/pair.json", "name": "First", "position": [5, 0, 0],
         "set": [{"class": "Recorder", "count": 7}]},
        {"template": "templates/pair.json", "position": [-5, 0, 0]}]})");
    auto pairs = l.scene.FindWithTag("Human");
    ASSERT_EQ(pairs.size(), 2u);
    GameObject* first = pairs[0];
    EXPECT_EQ(first->name(), "First");
    EXPECT_EQ(first->layer(), 9);
    EXPECT_EQ(first->position(), Vec3(5, 0, 0));
    auto* r = first->GetComponent<Recorder>();
    EXPECT_EQ(r->count, 7);
    // The override of 7 belongs to the first instance alone; the second keeps 0, which shows that
    // "set" doesn't write through to the shared template.
    EXPECT_EQ(pairs[1]->GetComponent<Recorder>()->count, 0);
    EXPECT_EQ(r->numbers, (std::vector<int32_t>{1, 2, 3}));
    // Inside references point into each copy; the template field still names the template.
    EXPECT_EQ(r->other.get(), first->Find("Kid"));
    EXPECT_EQ(r->peer.get(), first->Find("Kid")->GetComponent<Recorder>());
    // Each copy must point at its own Kid. A reference left on the template or on the first copy
    // would fail here.
    EXPECT_EQ(pairs[1]->GetComponent<Recorder>()->other.get(), pairs[1]->Find("Kid"));
    ASSERT_TRUE(r->spawn);
    EXPECT_EQ(r->spawn.ptr->path(), "templates/pair.json");
    EXPECT_TRUE(r->awakened());
    // And it can be instantiated again from code, itself included.
    GameObject* third = l.scene.Instantiate(r->spawn, Vec3(0, 0, 9), math::Identity());
    EXPECT_EQ(third->GetComponent<Recorder>()->other.get(), third->Find("Kid"));
}

TEST(LevelLoader, EveryKindOfBadDataGivesOneLineNamingFilePathAndExpectation) {
    struct Case {
        const char* level;
        const char* error;
    };
    const Case cases[] = {
        {"{\"objects\": [\n {\"name\": \"x\",}\n]}", "bad.json: line 2, column 15: expected valid JSON (syntax error while parsing object key - unexpected '}'; expected string literal)"},
        {R"({"objects": [{"position": [0.5e4444, 0, 0]}]})", "bad.json: expected valid JSON (number overflow parsing '0.5e4444')"},
        {R"({"objects": [{"components": [{"class": "Nope"}]}]})", "bad.json: /objects/0/components/0/class: expected a registered class (there is no class \"Nope\")"},
        {R"({"objects": [{"components": [{"class": "Recorder", "cont": 1}]}]})", "bad.json: /objects/0/components/0/cont: expected a field of Recorder (it has no field \"cont\")"},
        {R"({"objects": [{"components": [{"class": "Recorder", "count": "many"}]}]})", "bad.json: /objects/0/components/0/count: expected a whole number"},
        {R"({"objects": [{"components": [{"class": "Recorder", "count": 3000000000}]}]})", "bad.json: /objects/0/components/0/count: expected a 32-bit whole number"},
        {R"({"objects": [{"components": [{"class": "Recorder", "numbers": [1, 2.5]}]}]})", "bad.json: /objects/0/components/0/numbers/1: expected a whole number"},
        {R"({"objects": [{"components": [{"class": "Recorder", "other": {"ref": "ghost"}}]}]})", "bad.json: /objects/0/components/0/other: expected the id of an object in this file (there is no object \"ghost\")"},
        {R"({"objects": [{"id": "a", "components": [{"class": "Recorder", "peer": {"ref": "a/Nobody"}}]}]})", "bad.json: /objects/0/components/0/peer: expected the id of an object in this file (there is no object \"a/Nobody\")"},
        {R"({"objects": [{"id": "a"}, {"components": [{"class": "Recorder", "peer": {"ref": "a"}}]}]})", "bad.json: /objects/1/components/0/peer: expected an object with a Recorder (\"Object\" has none)"},
        {R"({"objects": [{"template": "templates/missing.json"}]})", "bad.json: /objects/0/template: expected a template file in the data folder (the file \"templates/missing.json\" does not exist in the data folder)"},
        {R"({"objects": [{"template": "../levels/index.json"}]})", "bad.json: /objects/0/template: expected a template file in the data folder (the path \"../levels/index.json\" leaves the data folder)"},
        {R"({"objects": [{"template": "/etc/passwd"}]})", "bad.json: /objects/0/template: expected a template file in the data folder (the path \"/etc/passwd\" is absolute; data paths are relative to the data folder)"},
        {R"({"objects": [{"template": "templates/outside.json"}]})", "bad.json: /objects/0/template: expected a template file in the data folder (the path \"templates/outside.json\" leads out of the data folder)"},
        {R"({"objects": [{"components": [{"class": "Recorder", "spawn": "templates/broken.json"}]}]})", "templates/broken.json: /components/0/count: expected a whole number"},
        {R"({"objects": [{"id": "a"}, {"id": "a"}]})", "bad.json: /objects/1/id: expected an id that no other object of this file has (\"a\" is taken)"},
        {R"({"objects": [{"colour": "red"}]})", "bad.json: /objects/0/colour: expected one of id, name, tag, layer, active, position, rotation, scale, components, children, template, set"},
        {R"({"objects": [{"layer": "Clouds"}]})", "bad.json: /objects/0/layer: expected a layer name from the level list (there is no layer \"Clouds\")"},
        {R"({"objects": [{"position": [1, 2]}]})", "bad.json: /objects/0/position: expected an array of 3 numbers"},
        {R"({"objects": {}})", "bad.json: /objects: expected a list of objects"},
        {R"([1, 2])", "bad.json: /: expected a level: {\"objects\": [...]}"},
        {R"({"objects": [], "part": []})", "bad.json: /part: expected only \"name\", \"parts\" and \"objects\" at the top of a level"},
        {R"({"objects": [], "parts": "levels/part.json"})", "bad.json: /parts: expected a list of level part files"},
        {R"({"objects": [], "parts": ["levels/nothere.json"]})", "bad.json: /parts/0: expected a readable level part file (levels/nothere.json: the file \"levels/nothere.json\" does not exist in the data folder)"},
        {R"({"objects": [], "parts": ["levels/badpart.json"]})", "levels/badpart.json: /objects/1/components/0/count: expected a whole number"},
        {R"({"objects": [{"id": "hud"}], "parts": ["levels/part.json"]})", "levels/part.json: /objects/0/id: expected an id that no other object of this file has (\"hud\" is taken)"},
    };
    for (const Case& c : cases) {
        Loaded l;
        EXPECT_EQ(l.ErrorOf(c.level), c.error) << c.level;
        // A refused level leaves nothing behind and creates nothing.
        l.scene.FlushDestroyed();
        EXPECT_EQ(l.scene.objectCount(), 0u) << c.level;
    }
}

TEST(LevelLoader, LevelPartsJoinTheLevelAndShareItsIds) {
    Loaded l;
    // The references cross in both directions: Main names "hud", which only the part defines, and
    // Hud refers back to Main. Neither file could be resolved alone.
    l.loader.LoadLevelText("level.json", R"({"parts": ["levels/part.json"],
        "objects": [{"id": "main", "name": "Main", "components": [{"class": "Recorder", "other": {"ref": "hud"}}]}]})");
    GameObject* main = l.scene.FindByName("Main");
    GameObject* hud = l.scene.FindByName("Hud");
    ASSERT_TRUE(main && hud);
    EXPECT_EQ(main->GetComponent<Recorder>()->other.get(), hud);
    EXPECT_EQ(hud->GetComponent<Recorder>()->other.get(), main);
}

TEST(LevelLoader, DeepNestingIsRefusedNotACrash) {
    std::string level = R"({"objects": [)";
    // Each round opens one object and its child list, and the next loop closes them, so the text
    // is valid JSON and 200 levels deep. The refusal must therefore come from the limit of 64, not
    // from a syntax error.
    for (int i = 0; i < 200; ++i) level += R"({"children": [)";
    for (int i = 0; i < 200; ++i) level += "]}";
    level += "]}";
    Loaded l;
    EXPECT_NE(l.ErrorOf(level).find("expected objects nested at most 64 deep"), std::string::npos);
}

}  // namespace
}  // namespace ls::test
