#include "runtime/navigation/RouteStore.h"

#include <algorithm>
#include <iterator>

namespace ls {

RouteStore::RouteStore() { std::fill(std::begin(free_), std::end(free_), kNoRun); }

size_t RouteStore::RunOf(int sizeClass) {
    const size_t base = size_t{4} << (sizeClass / 2);
    return sizeClass % 2 == 0 ? base : base + base / 2;
}

int RouteStore::ClassFor(size_t n) {
    int c = 0;
    while (RunOf(c) < n) ++c;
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
            const size_t need = store_.size() + RunOf(c);
            if (need > store_.capacity()) store_.reserve(std::max(need, store_.capacity() + store_.capacity() / 2));
            store_.resize(need);
        }
        s.sizeClass = static_cast<uint8_t>(c);
    }
    std::copy(polys, polys + n, store_.begin() + s.at);
    s.size = static_cast<uint32_t>(n);
}

bool RouteStore::Holds(const Span& s) const {
    return s.sizeClass < kClasses && s.at + RunOf(s.sizeClass) <= store_.size();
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
