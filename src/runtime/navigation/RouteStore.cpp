#include "runtime/navigation/RouteStore.h"

#include <algorithm>
#include <iterator>

namespace ls {

RouteStore::RouteStore() { std::fill(std::begin(free_), std::end(free_), kNoRun); }

int RouteStore::ClassFor(size_t n) {
    int c = kMinClass;
    while ((size_t{1} << c) < n) ++c;
    return c;
}

void RouteStore::Assign(Span& s, const uint32_t* polys, size_t n) {
    if (n == 0) {
        Release(s);
        return;
    }
    const int c = ClassFor(n);
    if (s.sizeClass != c || !Holds(s)) {
        Release(s);
        if (free_[c] != kNoRun) {
            s.at = free_[c];
            free_[c] = store_[s.at];
        } else {
            // polys never lie in the store (it may move here): they come from a solved path.
            s.at = static_cast<uint32_t>(store_.size());
            store_.resize(store_.size() + (size_t{1} << c));
        }
        s.sizeClass = static_cast<uint8_t>(c);
    }
    std::copy(polys, polys + n, store_.begin() + s.at);
    s.size = static_cast<uint32_t>(n);
}

bool RouteStore::Holds(const Span& s) const {
    return s.sizeClass < kClasses && s.at + (size_t{1} << s.sizeClass) <= store_.size();
}

void RouteStore::Release(Span& s) {
    // Room outside the block (a span this store never handed out) is never written or given back.
    if (Holds(s)) {
        store_[s.at] = free_[s.sizeClass];
        free_[s.sizeClass] = s.at;
    }
    s = Span{};
}

size_t RouteStore::bytes() const {
    return store_.capacity() * sizeof(uint32_t);
}

}  // namespace ls
