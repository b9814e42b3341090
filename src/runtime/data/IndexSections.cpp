#include "runtime/data/IndexSections.h"

#include <algorithm>
#include <cstring>

namespace ls {

namespace {
// A function-local list: registrations from other files' static initialisers may come first.
std::vector<IndexSection>& List() {
    static std::vector<IndexSection> list;
    return list;
}
}  // namespace

bool IndexSections::Add(const IndexSection& section) {
    std::vector<IndexSection>& list = List();
    const auto at = std::lower_bound(list.begin(), list.end(), section,
                                     [](const IndexSection& a, const IndexSection& b) { return std::strcmp(a.key, b.key) < 0; });
    list.insert(at, section);
    return true;
}

const std::vector<IndexSection>& IndexSections::All() { return List(); }

}  // namespace ls
