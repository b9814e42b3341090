// Sprite pictures by name: a name the renderer does not know draws a plain tinted quad, which in
// a template is a bug that shows only on screen (a square where a scorch mark should lie).
#include <gtest/gtest.h>

#if LS_HAVE_WINDOW

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "runtime/gfx/ShaderSources.h"
#include "runtime/gfx/SpritePictures.h"

namespace ls {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kData = fs::path(LS_TEST_DIR) / ".." / ".." / "data";

// Every `sprite` of a SpriteRenderer or LineDisplay, in components and in templates' "set"
// overrides alike.
void CollectSprites(const Json& j, const std::string& file, std::vector<std::pair<std::string, std::string>>& out) {
    if (j.is_object()) {
        const auto cls = j.find("class");
        const auto sprite = j.find("sprite");
        if (cls != j.end() && sprite != j.end() && cls->is_string() && sprite->is_string() &&
            (*cls == "SpriteRenderer" || *cls == "LineDisplay"))
            out.emplace_back(file, sprite->get<std::string>());
        for (const auto& [key, value] : j.items()) CollectSprites(value, file, out);
    } else if (j.is_array()) {
        for (const auto& value : j) CollectSprites(value, file, out);
    }
}

TEST(SpritePictures, EveryNameTheGameDataUsesHasItsPicture) {
    std::vector<std::pair<std::string, std::string>> uses;
    for (const auto& entry : fs::recursive_directory_iterator(kData)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const Json j = Json::parse(in, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << entry.path();
        CollectSprites(j, fs::relative(entry.path(), kData).string(), uses);
    }
    ASSERT_FALSE(uses.empty()) << "the shipped data has sprites (blood marks, markers)";
    for (const auto& [file, name] : uses) EXPECT_TRUE(SpritePicture(name).has_value()) << file << ": sprite \"" << name << "\"";
}

TEST(SpritePictures, TheUnitsNamesAreDistinctPicturesTheShaderDraws) {
    const char* names[] = {"blood", "cross", "landing", "circle", "ring", "dot", "glow", "streak",
                           "scorch", "danger", "sector", "mine", "tracer"};
    std::set<int> seen;
    const std::string shader = ShaderSources::kQuadFragment;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto picture = SpritePicture(name);
        ASSERT_TRUE(picture.has_value());
        EXPECT_NE(*picture, QuadPicture::Solid);
        EXPECT_TRUE(seen.insert(static_cast<int>(*picture)).second) << "two names share one picture";
        // A picture without its branch in the shader would silently draw the plain quad.
        EXPECT_NE(shader.find("vPicture == " + std::to_string(static_cast<int>(*picture)) + ")"), std::string::npos);
    }
    EXPECT_EQ(SpritePicture(""), QuadPicture::Solid);
    EXPECT_FALSE(SpritePicture("Scorch").has_value()) << "names are exact";
    EXPECT_FALSE(SpritePicture("smoke").has_value());
}

}  // namespace
}  // namespace ls

#endif
