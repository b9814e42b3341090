#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/data/DataLoader.h"
#include "runtime/engine/StateDump.h"
#include "runtime/render/MaterialLibrary.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/scene/Scene.h"

namespace ls::test {
namespace {

std::vector<const Material*> Slots(const MeshRenderer& r) {
    std::vector<const Material*> out;
    for (size_t i = 0; i < r.materials.size(); ++i) out.push_back(r.materials[i].get());
    return out;
}

// Lists that fit inside the renderer and lists that do not, grown and cut across the boundary:
// the slots keep their order, cut ones come back empty, and a copy is a list of its own.
TEST(MaterialSlots, GrowAndCutAcrossTheInlineSlotsAndCopiesKeepTheirOwn) {
    Material m[4];
    MeshRenderer r;
    r.SetMaterial(1, &m[1]);  // grows past an empty first slot
    EXPECT_EQ(Slots(r), (std::vector<const Material*>{nullptr, &m[1]}));
    r.SetMaterial(0, &m[0]);
    r.SetMaterial(3, &m[3]);
    EXPECT_EQ(Slots(r), (std::vector<const Material*>{&m[0], &m[1], nullptr, &m[3]}));
    EXPECT_EQ(r.MaterialAt(7), &m[3]);

    MeshRenderer copy(r);
    copy.SetMaterial(0, &m[2]);
    EXPECT_EQ(Slots(r)[0], &m[0]);
    EXPECT_EQ(Slots(copy), (std::vector<const Material*>{&m[2], &m[1], nullptr, &m[3]}));

    r.materials.resize(1);  // from the heap back inside
    EXPECT_EQ(Slots(r), (std::vector<const Material*>{&m[0]}));
    r.materials.resize(3);
    EXPECT_EQ(Slots(r), (std::vector<const Material*>{&m[0], nullptr, nullptr}));
    copy.materials = r.materials;  // the whole list, not only the slots both have
    EXPECT_EQ(Slots(copy), Slots(r));
    r.materials.clear();
    EXPECT_EQ(r.MaterialAt(0), nullptr);
    EXPECT_EQ(Slots(copy).size(), 3u);
}

// Level data's names come back in the dump as given, for lists inside the renderer and longer
// ones, and an unknown name is reported with the list's place.
TEST(MaterialSlots, ReadAndDumpAsTheListOfNames) {
    Scene scene;
    std::vector<std::string> errors;
    scene.log().SetSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) errors.push_back(line);
    });
    MaterialLibrary::Of(scene);
    DataLoader loader(scene, DataFolder(LS_SOURCE_DATA_DIR));
    loader.LoadLevelList();
    const std::vector<std::string> lists[] = {{}, {"ShirtRed"}, {"ShirtRed", "TrousersDenim"}, {"ShirtTeal", "TrousersKhaki", "ShirtRed"}};
    std::string objects;
    for (size_t i = 0; i < std::size(lists); ++i) {
        OrderedJson names = OrderedJson::array();
        for (const std::string& n : lists[i]) names.push_back(n);
        objects += std::string(i ? "," : "") + R"({"name": "r)" + std::to_string(i) +
                   R"(", "components": [{"class": "MeshRenderer", "mesh": "figure", "materials": )" + names.dump() + "}]}";
    }
    loader.LoadLevelText("level.json", R"({"objects": [)" + objects + "]}");
    const OrderedJson dump = StateDump::Build(scene);
    size_t seen = 0;
    for (const auto& o : dump["objects"])
        for (const auto& c : o["components"]) {
            if (c["class"] != "MeshRenderer") continue;
            const size_t i = std::stoul(o["name"].get<std::string>().substr(1));
            EXPECT_EQ(c["materials"].get<std::vector<std::string>>(), lists[i]) << o["name"];
            ++seen;
        }
    EXPECT_EQ(seen, std::size(lists));
    EXPECT_EQ(scene.FindFirst<MeshRenderer>()->materials.size(), 0u);
    EXPECT_TRUE(errors.empty()) << errors.front();

    std::string error;
    try {
        loader.LoadLevelText(
            "bad.json", R"({"objects": [{"name": "b", "components": [{"class": "MeshRenderer", "materials": ["ShirtRed", "NoSuchCloth"]}]}]})");
    } catch (const DataError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("NoSuchCloth"), std::string::npos) << error;
}

}  // namespace
}  // namespace ls::test
