/*
 * Registers the Russian and English texts of StringLang by name.
 */
#include "menu/StringLang.h"

#include "runtime/scene/FieldTraits.h"

namespace ls {

LS_RECORD(StringLang) {
    r.Field("LangRU", &StringLang::LangRU);
    r.Field("LangEN", &StringLang::LangEN);
}

}  // namespace ls
