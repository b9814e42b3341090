#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// How the physics world's tables grow. They keep their memory from step to step, so that a
// steady step allocates nothing; these say how much room each kind of table is given.
namespace ls::tableroom {

// The world's big tables grow by an eighth, not double: a level's count of colliders settles
// soon, and the doubled half of a table would stand empty for the rest of the match.
template <class V>
inline void MakeRoom(V& v, size_t size) {
    if (size > v.capacity()) v.reserve(size + size / 8 + 64);
}
template <class V, class T>
inline void PushRoom(V& v, const T& x) {
    MakeRoom(v, v.size() + 1);
    v.push_back(x);
}
template <class V>
inline void ResizeRoom(V& v, size_t size) {
    MakeRoom(v, size);
    v.resize(size);
}
// A run's lists (its contacts, reports and candidates) are many small ones whose lengths wander
// from step to step as figures come, go and cross: half again of room lets each settle within a
// few steps and then stand (a quarter had them growing every few frames in a match), where
// doubling would leave most of them half empty.
template <class V>
inline void MakeRunRoom(V& v, size_t size) {
    if (size > v.capacity()) v.reserve(size + size / 2 + 16);
}
// Gives the run that will ask the most room the list that holds the most, and so on down. The
// runs are cut anew from the queries as the crowd moves, and a list kept at one run's high-water
// mark would grow again whenever a denser stretch of street fell to its run; matched, the lists
// grow only when the step as a whole asks more than they hold. `hold` is a spare of the lists.
template <class T>
inline void MatchRoom(std::vector<std::vector<T>>& lists, size_t nrun, const std::vector<uint32_t>& runsByNeed,
               std::vector<uint32_t>& byRoom, std::vector<std::vector<T>>& hold) {
    if (lists.size() < nrun) lists.resize(nrun);
    const size_t n = lists.size();
    ResizeRoom(byRoom, n);
    for (uint32_t k = 0; k < n; ++k) byRoom[k] = k;
    std::sort(byRoom.begin(), byRoom.end(), [&](uint32_t a, uint32_t b) {
        const size_t ca = lists[a].capacity(), cb = lists[b].capacity();
        return ca != cb ? ca > cb : a < b;
    });
    if (hold.size() < n) hold.resize(n);
    for (size_t k = 0; k < nrun; ++k) hold[runsByNeed[k]].swap(lists[byRoom[k]]);
    for (size_t k = nrun; k < n; ++k) hold[k].swap(lists[byRoom[k]]);
    lists.swap(hold);
}

}  // namespace ls::tableroom
