#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ls {

class GameObject;

// The slots behind object handles. A slot's generation grows when its object is freed at the end
// of a frame, so every handle to the old object reads as empty from then on.
//
// Slots sit in fixed pages rather than one growing array: a table of sixty thousand objects
// otherwise holds up to twice the room it uses after each doubling, and copies every slot when it
// grows. A page's slots never move, and looking one up is one more read of a short, hot list.
class ObjectTable {
public:
    struct Slot {
        GameObject* object = nullptr;
        uint32_t generation = 1;
    };
    static constexpr uint32_t kPageShift = 10;  // 1,024 slots, 16 KiB a page
    static constexpr uint32_t kPageSlots = 1u << kPageShift;

    GameObject* Resolve(uint32_t index, uint32_t generation) const {
        if (index >= count_) return nullptr;
        const Slot& s = pages_[index >> kPageShift][index & (kPageSlots - 1)];
        return s.generation == generation ? s.object : nullptr;
    }

    // Returns the slot index for a new object.
    uint32_t Acquire(GameObject* object);
    void Release(uint32_t index);
    uint32_t Generation(uint32_t index) const { return At(index).generation; }
    void Prefetch(uint32_t index) const {
        if (index < count_) __builtin_prefetch(&At(index));
    }
    size_t capacity() const { return count_; }
    size_t memoryBytes() const {
        return pages_.size() * kPageSlots * sizeof(Slot) + pages_.capacity() * sizeof(pages_[0]) + free_.capacity() * sizeof(uint32_t);
    }

private:
    Slot& At(uint32_t index) const { return pages_[index >> kPageShift][index & (kPageSlots - 1)]; }

    std::vector<std::unique_ptr<Slot[]>> pages_;
    uint32_t count_ = 0;  // slots handed out at least once
    std::vector<uint32_t> free_;
};

}  // namespace ls
