#pragma once
#include <cstdint>
#include <string>

#include "runtime/scene/Behaviour.h"

namespace ls {

// Decides the interface language (the stored choice, else the system's), keeps it in the
// settings store as "GameLanguage" and pushes it to every localised label of the scene, hidden
// ones included. Codes: 1 Russian, 2 English.
class Language : public Behaviour {
public:
    int32_t GameLanguage = 0;

    // Acts on creation, so that every label is right before anything else starts.
    void Awake() override;
    void SetLanguage(int32_t language);

    // The system language from LANGUAGE, LC_ALL, LC_MESSAGES, LANG (the first one set):
    // 1 for Russian, 2 for anything else or nothing.
    static int32_t SystemLanguage();
    // "ru", "ru_RU.UTF-8", "ru:en" give 1; "en_GB", "de", "C", "" give 2.
    static int32_t CodeForLocale(const std::string& locale);
};

}  // namespace ls
