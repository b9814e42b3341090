#pragma once
#include <string>

#include "menu/StringLang.h"
#include "runtime/scene/RecordDescriptor.h"

namespace ls {

// The tooltip's own texts for one unit kind, in both languages: its name, what it does, what
// its button does once its units are on the map, and what it does while acting on its own.
struct RosterTip {
    std::string Unit_name;
    StringLang title;
    StringLang about;
    StringLang command;
    StringLang busy;
};
LS_DECLARE_RECORD(RosterTip);

}  // namespace ls
