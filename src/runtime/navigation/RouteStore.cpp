#include "runtime/navigation/RouteStore.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ls {

namespace {

// A step from one polygon to the next, folded so that small steps either way are small numbers
// (0, -1, 1, -2, ... as 0, 1, 2, 3, ...), then written seven bits a byte, low bits first, the top
// bit of a byte saying more follow. A polygon's number is 32 bits, so a step takes at most five.
uint64_t Fold(uint32_t from, uint32_t to) {
    const int64_t step = static_cast<int64_t>(to) - static_cast<int64_t>(from);
    return step >= 0 ? static_cast<uint64_t>(step) << 1 : (static_cast<uint64_t>(-(step + 1)) << 1) | 1u;
}

uint32_t Unfold(uint32_t from, uint64_t folded) {
    const int64_t step = (folded & 1u) ? -static_cast<int64_t>(folded >> 1) - 1 : static_cast<int64_t>(folded >> 1);
    return static_cast<uint32_t>(static_cast<int64_t>(from) + step);
}

size_t BytesOf(uint64_t v) {
    size_t n = 1;
    while (v >= 0x80u) {
        v >>= 7;
        ++n;
    }
    return n;
}

}  // namespace

RouteStore::RouteStore() { std::fill(std::begin(free_), std::end(free_), kNoRun); }

size_t RouteStore::RunOf(int sizeClass) {
    const size_t base = size_t{8} << (sizeClass / 2);
    return sizeClass % 2 == 0 ? base : base + base / 2;
}

int RouteStore::ClassFor(size_t bytes) {
    int c = 0;
    while (RunOf(c) < bytes) ++c;
    return c;
}

size_t RouteStore::EncodedBytes(const uint32_t* polys, size_t n) {
    size_t bytes = 0;
    uint32_t last = 0;
    for (size_t i = 0; i < n; ++i) {
        bytes += BytesOf(Fold(last, polys[i]));
        last = polys[i];
    }
    return bytes;
}

uint32_t RouteStore::NextFree(uint32_t at) const {
    uint32_t next;
    std::memcpy(&next, &store_[at], sizeof next);
    return next;
}

void RouteStore::Assign(Span& s, const uint32_t* polys, size_t n) {
    if (n == 0) {
        Release(s);
        return;
    }
    const int c = ClassFor(EncodedBytes(polys, n));
    if (s.sizeClass != c || !Holds(s)) {
        Release(s);
        if (free_[c] != kNoRun) {
            s.at = free_[c];
            free_[c] = NextFree(s.at);
        } else {
            // polys never lie in the store (it may move here): they come from a solved path.
            s.at = static_cast<uint32_t>(store_.size());
            const size_t need = store_.size() + RunOf(c);
            if (need > store_.capacity()) store_.reserve(std::max(need, store_.capacity() + store_.capacity() / 2));
            store_.resize(need);
        }
        s.sizeClass = static_cast<uint8_t>(c);
    }
    uint8_t* out = store_.data() + s.at;
    uint32_t last = 0;
    for (size_t i = 0; i < n; ++i) {
        uint64_t v = Fold(last, polys[i]);
        last = polys[i];
        while (v >= 0x80u) {
            *out++ = static_cast<uint8_t>(v | 0x80u);
            v >>= 7;
        }
        *out++ = static_cast<uint8_t>(v);
    }
    s.size = static_cast<uint32_t>(n);
}

void RouteStore::Read(const Span& s, size_t from, size_t to, std::vector<uint32_t>& out) const {
    to = std::min(to, static_cast<size_t>(s.size));
    if (from >= to || !Holds(s)) return;
    const uint8_t* in = store_.data() + s.at;
    uint32_t last = 0;
    for (size_t i = 0; i < to; ++i) {
        uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const uint8_t b = *in++;
            v |= static_cast<uint64_t>(b & 0x7fu) << shift;
            if (!(b & 0x80u)) break;
        }
        last = Unfold(last, v);
        if (i >= from) out.push_back(last);
    }
}

bool RouteStore::Holds(const Span& s) const {
    return s.sizeClass < kClasses && s.at + RunOf(s.sizeClass) <= store_.size();
}

void RouteStore::Release(Span& s) {
    // Room outside the block (a span this store never handed out) is never written or given back.
    if (Holds(s)) {
        std::memcpy(&store_[s.at], &free_[s.sizeClass], sizeof(uint32_t));
        free_[s.sizeClass] = s.at;
    }
    s = Span{};
}

size_t RouteStore::bytes() const { return store_.capacity(); }

}  // namespace ls
