// Every interface text that the game's data carries must read in both languages: a label left
// with one version shows English words to a Russian player (or the reverse), and a dropdown whose
// versions have different numbers of lines offers a different list of choices per language.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ls {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kData = fs::path(LS_TEST_DIR) / ".." / ".." / "data";

// A Latin word of two letters or more; names like "C4" read the same in both languages.
bool HasLatinWord(const std::string& s) {
    size_t run = 0;
    for (const char c : s) {
        run = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? run + 1 : 0;
        if (run >= 2) return true;
    }
    return false;
}

// Cyrillic letters are two bytes in UTF-8 with a lead byte of 0xD0 or 0xD1.
bool HasCyrillicLetter(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b == 0xD0 || b == 0xD1;
    });
}

size_t Lines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')) + 1; }

struct Finding {
    std::string where;
    std::string problem;
};

void CheckText(const Json& text, bool dropdown, const std::string& where, std::vector<Finding>& out, size_t& checked) {
    ++checked;
    const Json ru = text.value("LangRU", Json());
    const Json en = text.value("LangEN", Json());
    if (!ru.is_string() || ru.get<std::string>().empty()) return out.push_back({where, "no Russian text"});
    if (!en.is_string() || en.get<std::string>().empty()) return out.push_back({where, "no English text"});
    const std::string r = ru.get<std::string>(), e = en.get<std::string>();
    if (HasLatinWord(e) && !HasCyrillicLetter(r)) out.push_back({where, "the Russian text \"" + r + "\" has no Russian letters"});
    if (dropdown && Lines(r) != Lines(e)) out.push_back({where, "the dropdown's versions list different numbers of choices"});
}

// Walks one level or template object and its children.
void CheckObject(const Json& obj, const std::string& where, std::vector<Finding>& out, size_t& checked) {
    if (!obj.is_object()) return;
    const std::string here = where + "/" + obj.value("name", obj.value("id", std::string("?")));
    bool dropdown = false;
    if (obj.contains("components") && obj["components"].is_array())
        for (const Json& c : obj["components"])
            if (c.is_object() && c.value("class", "") == "Dropdown") dropdown = true;
    if (obj.contains("components") && obj["components"].is_array())
        for (const Json& c : obj["components"])
            if (c.is_object() && c.value("class", "") == "UITextLanguage") CheckText(c.value("_Text", Json::object()), dropdown, here, out, checked);
    for (const char* key : {"children", "objects"})
        if (obj.contains(key) && obj[key].is_array())
            for (const Json& child : obj[key]) CheckObject(child, here, out, checked);
}

TEST(LevelTexts, EveryInterfaceTextReadsInBothLanguages) {
    std::vector<Finding> findings;
    size_t checked = 0;
    for (const fs::directory_entry& f : fs::recursive_directory_iterator(kData)) {
        if (f.path().extension() != ".json") continue;
        std::ifstream in(f.path());
        const Json doc = Json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << f.path() << " is not valid JSON";
        CheckObject(doc, fs::relative(f.path(), kData).string(), findings, checked);
    }
    // A walk that missed the files' layout would pass having checked nothing; the menu and the
    // match interface have dozens of texts.
    EXPECT_GT(checked, 40u);
    for (const Finding& f : findings) ADD_FAILURE() << f.where << ": " << f.problem;
}

}  // namespace
}  // namespace ls
