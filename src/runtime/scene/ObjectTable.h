#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ls {

class GameObject;

// The slots behind object handles. A slot's generation grows when its object is freed at the end
// of a frame, so every handle to the old object reads as empty from then on.
class ObjectTable {
public:
    struct Slot {
        GameObject* object = nullptr;
        uint32_t generation = 1;
    };

    GameObject* Resolve(uint32_t index, uint32_t generation) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.object : nullptr;
    }

    // Returns the slot index for a new object.
    uint32_t Acquire(GameObject* object);
    void Release(uint32_t index);
    uint32_t Generation(uint32_t index) const { return slots_[index].generation; }
    void Prefetch(uint32_t index) const { if (index < slots_.size()) __builtin_prefetch(&slots_[index]); }
    size_t capacity() const { return slots_.size(); }
    size_t memoryBytes() const { return slots_.capacity() * sizeof(Slot) + free_.capacity() * sizeof(uint32_t); }

private:
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

}  // namespace ls
