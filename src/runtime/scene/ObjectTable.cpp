/*
 * Hands out handle slots, reusing the most recently freed first, and changes a slot's generation
 * on release so that older handles stop matching.
 */
#include "runtime/scene/ObjectTable.h"

namespace ls {

uint32_t ObjectTable::Acquire(GameObject* object) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = count_;
        // Index 1024 is the first to need a second page.
        if ((index >> kPageShift) >= pages_.size()) pages_.push_back(std::make_unique<Slot[]>(kPageSlots));
        ++count_;
    }
    At(index).object = object;
    return index;
}

void ObjectTable::Release(uint32_t index) {
    Slot& s = At(index);
    s.object = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;  // 0 never names a live object
    free_.push_back(index);
}

}  // namespace ls
