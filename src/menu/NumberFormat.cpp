/*
 * Formats a number with "." first, then swaps in the player's separator from a temporary locale
 * object.
 */
#include "menu/NumberFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>

namespace ls {

std::string NumberFormat::DecimalPoint() {
    // A locale object of its own: the process-wide locale stays "C".
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) return ".";
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    std::string out = radix && *radix ? radix : ".";
    // Freed only after the copy into `out`, because radix points into the locale's data.
    freelocale(loc);
    return out;
}

std::string NumberFormat::General(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    std::string s = buf;
    const size_t dot = s.find('.');
    // Whole numbers such as "12" have no point and skip the locale lookup.
    if (dot != std::string::npos) s.replace(dot, 1, DecimalPoint());
    return s;
}

}  // namespace ls
