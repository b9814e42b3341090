// The shipped roster reads the same everywhere: each kind has the same name on its HUD button,
// in its tooltip and on the main menu's toggle of the same roster position, in both languages;
// and every roster button carries an icon that the interface painter draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#if LS_HAVE_WINDOW
#include "runtime/gfx/SpritePictures.h"
#endif

namespace ls {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kLevels = fs::path(LS_TEST_DIR) / ".." / ".." / "data" / "levels";

// Parsing runs with exceptions off: a missing or malformed file gives a discarded value instead of
// a throw.
Json Read(const std::string& name) {
    std::ifstream in(kLevels / name);
    return Json::parse(in, nullptr, false);
}

// Walks the tree depth first and stores pointers into the document, not copies, so the document
// must outlive the map. If an id occurs twice, the later object replaces the earlier one.
void IndexIds(const Json& o, std::map<std::string, const Json*>& out) {
    if (o.contains("id") && o["id"].is_string()) out[o["id"]] = &o;
    if (o.contains("children"))
        for (const Json& c : o["children"]) IndexIds(c, out);
}

const Json* ComponentOf(const Json& o, const std::string& cls) {
    for (const Json& c : o["components"])
        if (c["class"] == cls) return &c;
    return nullptr;
}

// Looks at direct children only. A child without a name reads as "" and is passed over.
const Json* Child(const Json& o, const std::string& name) {
    if (o.contains("children"))
        for (const Json& c : o["children"])
            if (c.value("name", "") == name) return &c;
    return nullptr;
}

// A button's or toggle's label in both languages.
std::pair<std::string, std::string> LabelOf(const Json& control) {
    const Json* label = Child(control, "Label");
    const Json* texts = label ? ComponentOf(*label, "UITextLanguage") : nullptr;
    // A control without a translated label gets a visible placeholder, so a comparison with a real
    // label fails with readable text.
    if (!texts) return {"(no label)", "(no label)"};
    return {(*texts)["_Text"]["LangRU"], (*texts)["_Text"]["LangEN"]};
}

// The pointers lead into level, hud and menu below, so they are valid only as long as those
// documents live unchanged. A copy of a Roster would still point into the original.
struct Roster {
    std::map<std::string, const Json*> ids;  // of the level and its parts
    std::vector<std::pair<std::string, const Json*>> buttons;  // Unit_name, button, in roster order
    const Json* tooltip = nullptr;
    Json level, hud, menu;
};

Roster Load() {
    Roster r;
    r.level = Read("level1.json");
    r.hud = Read("match-hud.json");
    r.menu = Read("menu.json");
    // All three documents are indexed before any reference is followed, so a roster entry in the
    // level can name a button that lives in another document.
    for (const Json* doc : {&r.level, &r.hud, &r.menu})
        for (const Json& o : (*doc)["objects"]) IndexIds(o, r.ids);
    for (const Json& o : r.level["objects"])
        if (o.contains("components"))
            if (const Json* units = ComponentOf(o, "UnitController"))
                for (const Json& u : (*units)["GameUnits"])
                    r.buttons.emplace_back(u["Unit_name"], r.ids[u["Unit_button"]["ref"]]);
    for (const Json& o : r.hud["objects"]) r.tooltip = ComponentOf(o, "RosterTooltip");
    return r;
}

TEST(HudData, EachKindHasOneNameOnItsButtonItsTooltipAndTheMenu) {
    const Roster r = Load();
    ASSERT_EQ(r.buttons.size(), 9u);
    ASSERT_NE(r.tooltip, nullptr);
    const Json* menuButtons = nullptr;
    for (const Json& o : r.menu["objects"])
        if (const Json* m = ComponentOf(o, "MenuButtons")) menuButtons = m;
    ASSERT_NE(menuButtons, nullptr);
    const Json& toggles = (*menuButtons)["unitsSelect"];
    // Toggles and buttons are paired by index below, so the two lists must have the same length.
    ASSERT_EQ(toggles.size(), r.buttons.size()) << "one menu toggle per roster position";
    for (size_t i = 0; i < r.buttons.size(); ++i) {
        const auto& [kind, button] = r.buttons[i];
        SCOPED_TRACE(kind);
        ASSERT_NE(button, nullptr);
        const auto hud = LabelOf(*button);
        const Json* toggle = r.ids.at(toggles[i]["ref"]);
        EXPECT_EQ(LabelOf(*toggle), hud) << "the menu's toggle " << i;
        bool tipped = false;
        for (const Json& tip : (*r.tooltip)["tips"]) {
            // Tooltips are matched by Unit_name, unlike the toggles, so their order in the data is
            // free.
            if (tip["Unit_name"] != kind) continue;
            tipped = true;
            EXPECT_EQ(tip["title"]["LangRU"], hud.first);
            EXPECT_EQ(tip["title"]["LangEN"], hud.second);
        }
        EXPECT_TRUE(tipped) << "a tooltip for every kind";
    }
}

#if LS_HAVE_WINDOW
TEST(HudData, EveryRosterButtonHasItsOwnIconThePainterDraws) {
    const Roster r = Load();
    std::set<std::string> seen;
    for (const auto& [kind, button] : r.buttons) {
        SCOPED_TRACE(kind);
        ASSERT_NE(button, nullptr);
        const Json* icon = Child(*button, "Icon");
        ASSERT_NE(icon, nullptr);
        const Json* image = ComponentOf(*icon, "Image");
        ASSERT_NE(image, nullptr);
        const std::string sprite = (*image)["sprite"];
        const std::vector<IconPiece>* pieces = InterfaceIcon(sprite);
        ASSERT_NE(pieces, nullptr) << sprite;
        // insert reports false for a sprite that an earlier button already uses.
        EXPECT_TRUE(seen.insert(sprite).second) << sprite << " is used twice";
        for (const IconPiece& p : *pieces) {
            // Inside the icon's box, or the painter draws over the button's label.
            for (const Vec2& v : p.points) {
                // The icon's box runs from -1 to 1 on both axes. A polygon ends at its points,
                // while other pieces reach further by their radius: a point at 0.8 with radius 0.3
                // extends to 1.1 and fails, but as a polygon corner it passes.
                EXPECT_LE(std::abs(v.x) + (p.kind == IconPiece::Kind::Polygon ? 0.0f : p.radius), 1.0f + 1e-4f) << sprite;
                EXPECT_LE(std::abs(v.y) + (p.kind == IconPiece::Kind::Polygon ? 0.0f : p.radius), 1.0f + 1e-4f) << sprite;
            }
        }
    }
}
#endif

}  // namespace
}  // namespace ls
