#include "runtime/core/Names.h"

#include <deque>
#include <unordered_map>

namespace ls {
namespace {

// Append-only: an id, once handed out, keeps its text forever. Filled mostly by the class
// registrations before main() runs, so it lives behind a function-local static.
struct NameTable {
    std::deque<std::string> texts{std::string()};
    std::unordered_map<std::string_view, NameId> ids;
};

NameTable& Table() {
    static NameTable table;
    return table;
}

}  // namespace

NameId Names::Intern(std::string_view text) {
    NameTable& t = Table();
    auto it = t.ids.find(text);
    if (it != t.ids.end()) return it->second;
    t.texts.emplace_back(text);
    NameId id = static_cast<NameId>(t.texts.size() - 1);
    t.ids.emplace(std::string_view(t.texts.back()), id);
    return id;
}

NameId Names::Find(std::string_view text) {
    NameTable& t = Table();
    auto it = t.ids.find(text);
    return it == t.ids.end() ? kNoName : it->second;
}

const std::string& Names::Text(NameId id) {
    NameTable& t = Table();
    return id < t.texts.size() ? t.texts[id] : t.texts[0];
}

uint32_t Names::Count() { return static_cast<uint32_t>(Table().texts.size()); }

}  // namespace ls
