#pragma once
#include <string>

namespace ls {

// Numbers shown to the player in the conventions of the player's locale (LC_ALL, LC_NUMERIC,
// LANG), without setting the process's locale: data files, scripts and the dump keep reading
// and writing "." whatever the player's desktop uses.
class NumberFormat {
public:
    // Shortest general form with up to 7 significant digits: 12 -> "12", 2.5 -> "2.5" or "2,5".
    static std::string General(double v);
    // The locale's decimal separator ("." when the locale is unknown or not installed).
    static std::string DecimalPoint();
};

}  // namespace ls
