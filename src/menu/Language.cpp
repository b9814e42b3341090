/*
 * Picks a language code at Awake and hands it to SetLanguage, which records it, saves it and
 * relabels the scene. The same method serves later changes, so both take one path.
 */
#include "menu/Language.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "menu/UITextLanguage.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

LS_CLASS(Language) {
    c.Field("GameLanguage", &Language::GameLanguage);
    c.Method<&Language::SetLanguage>("SetLanguage");
}

int32_t Language::CodeForLocale(const std::string& locale) {
    // LANGUAGE may list several, "ru:en": the first one is the user's own.
    if (locale.size() >= 2 && std::tolower(static_cast<unsigned char>(locale[0])) == 'r' &&
        std::tolower(static_cast<unsigned char>(locale[1])) == 'u')
        return 1;
    return 2;
}

int32_t Language::SystemLanguage() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // A variable set to an empty string counts as unset, and the next name is tried.
        if (v && *v) return CodeForLocale(v);
    }
    return 2;
}

void Language::Awake() {
    SettingsStore* store = scene().store();
    const int32_t code = store && store->HasKey("GameLanguage") ? store->GetInt("GameLanguage") : SystemLanguage();
    // This stores the system's language too, so once saved, later starts find the key and skip the
    // environment.
    SetLanguage(code);
}

void Language::SetLanguage(int32_t language) {
    GameLanguage = language;
    // Without a store the labels below still change, but the choice is not kept.
    if (SettingsStore* store = scene().store()) {
        store->SetInt("GameLanguage", language);
        if (!store->Save() && store->persistent())
            scene().log().Warning("the language choice could not be saved: " + store->lastError());
    }
    // Hidden panels too: a label that is shown later must already speak the new language.
    for (UITextLanguage* label : scene().FindAll<UITextLanguage>(true)) label->ChangeLanguage(language);
}

}  // namespace ls
