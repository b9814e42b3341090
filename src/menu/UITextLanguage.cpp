/*
 * Picks one of two stored strings by language code and writes it to the Text on the same object
 * or, when there is none, splits it into the entries of a Dropdown. An object with neither only
 * gets an error logged.
 */
#include "menu/UITextLanguage.h"

#include <string>
#include <vector>

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/Text.h"

namespace ls {

LS_CLASS(UITextLanguage) {
    c.Field("_Text", &UITextLanguage::_Text);
    c.Method<&UITextLanguage::ChangeLanguage>("ChangeLanguage");
}

namespace {

// Empty pieces are kept: "A\nB\n" gives "A", "B" and "", and an empty text gives one empty entry.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        const size_t nl = s.find('\n', from);
        out.push_back(s.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    return out;
}

}  // namespace

void UITextLanguage::ChangeLanguage(int32_t language) {
    const std::string& text = language == 2 ? _Text.LangEN : _Text.LangRU;
    if (Text* label = GetComponent<Text>()) {
        label->SetText(text);
        return;
    }
    if (Dropdown* list = GetComponent<Dropdown>()) {
        // Same entries in another language: the choice itself stays.
        const int32_t keep = list->value;
        list->ClearOptions();
        list->AddOptions(Lines(text));
        // The choice is kept by number, so both versions need their lines in the same order.
        list->SetValueWithoutNotify(keep);
        return;
    }
    scene().log().Error("UITextLanguage on \"" + gameObject().name() + "\": the object has no Text or Dropdown to show \"" +
                        text + "\"");
}

}  // namespace ls
