#pragma once
#include <cstdint>

#include "menu/StringLang.h"
#include "runtime/scene/Behaviour.h"

namespace ls {

// Holds both versions of one interface text and shows the one asked for. On a text label it
// sets the label; on a dropdown it sets the entries, one per line of each version, so the
// menu's choice lists speak the same language as its labels.
class UITextLanguage : public Behaviour {
public:
    StringLang _Text;

    // 2 is English; every other code shows Russian.
    void ChangeLanguage(int32_t language);
};

}  // namespace ls
