#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ls {

// An interned name: message names, method names, tags and class names are compared as integers,
// so a sensing volume reporting thousands of contacts per step never compares strings.
using NameId = uint32_t;
inline constexpr NameId kNoName = 0;

class Names {
public:
    // The same text always gives the same id for the life of the process; ids are dense from 1.
    static NameId Intern(std::string_view text);
    // kNoName when the text was never interned (a lookup that must not grow the table).
    static NameId Find(std::string_view text);
    static const std::string& Text(NameId id);
    static uint32_t Count();
};

}  // namespace ls
