#pragma once
#include <string>

#include "runtime/scene/RecordDescriptor.h"

namespace ls {

// The two versions of one interface text.
struct StringLang {
    std::string LangRU;
    std::string LangEN;
};
LS_DECLARE_RECORD(StringLang);

}  // namespace ls
