/*
 * Keeps runs of wall segments, six floats each, in one block shared by all holders, with a free
 * list per segment count. Write reuses a run of exactly the count needed or extends the block, and
 * Release puts it back. Callers keep only an offset and a room, and one mutex guards block and
 * lists.
 */
#include "runtime/navigation/WallStore.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ls {

namespace {

// Room for a few hundred agents' walls before the block first grows.
constexpr size_t kFirstRoom = 6 * 1024;

}  // namespace

WallStore::WallStore() { std::fill(std::begin(free_), std::end(free_), kNone); }

void WallStore::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    store_.clear();
    std::fill(std::begin(free_), std::end(free_), kNone);
}

void WallStore::Reserve(size_t segments) {
    std::lock_guard<std::mutex> lock(mutex_);
    store_.reserve(segments * 6);
}

void WallStore::Write(uint32_t& at, uint8_t& room, const float* segs, int count) {
    count = std::clamp(count, 0, kMaxRun);
    if (count == 0 && room == 0) return;  // the open street: nothing to take or give
    std::lock_guard<std::mutex> lock(mutex_);
    // An unchanged count overwrites its run in place.
    if (room != count) {
        ReleaseLocked(at, room);
        if (count == 0) return;
        const size_t floats = static_cast<size_t>(count) * 6;
        if (free_[count] != kNone) {
            at = free_[count];
            // A free run's first slot holds the next free offset as raw bits, so memcpy moves it
            // without float conversion.
            std::memcpy(&free_[count], &store_[at], sizeof(uint32_t));
        } else {
            at = static_cast<uint32_t>(store_.size());
            const size_t need = store_.size() + floats;
            // A full block of 6144 floats needing 12 more reserves 9216.
            if (need > store_.capacity()) store_.reserve(std::max({need, store_.capacity() + store_.capacity() / 2, kFirstRoom}));
            store_.resize(need);
        }
        room = static_cast<uint8_t>(count);
    }
    std::memcpy(&store_[at], segs, static_cast<size_t>(count) * 6 * sizeof(float));
}

void WallStore::Release(uint32_t& at, uint8_t& room) {
    if (room == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    ReleaseLocked(at, room);
}

void WallStore::ReleaseLocked(uint32_t& at, uint8_t& room) {
    // Room 3 at offset 12 needs 30 floats in the block.
    if (room > 0 && room <= kMaxRun && static_cast<size_t>(at) + static_cast<size_t>(room) * 6 <= store_.size()) {
        std::memcpy(&store_[at], &free_[room], sizeof(uint32_t));
        free_[room] = at;
    }
    at = kNone;
    room = 0;
}

}  // namespace ls
