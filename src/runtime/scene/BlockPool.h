#pragma once
#include <cstddef>
#include <new>

namespace ls {

// Small blocks of one size each, carved from 16 KiB pages: the scene's objects, their components
// and their lists. An agent is three objects, eight components and four lists; as single heap
// blocks each cost the allocator's header and rounding, and every new figure (a blood mark, a new
// zombie) asked the heap fifteen times. Here a block costs its size rounded to 8 bytes, and a
// freed block is handed to the next figure without a call to the heap.
//
// Pages are kept while any block on them is in use; Trim gives back the pages with none (the
// scene calls it when a level unloads and when it goes). Any thread may allocate and free: every
// size has its own lock. Under AddressSanitizer blocks come from the heap one by one, so the
// sanitizer still sees every use after free.
class BlockPool {
public:
    // Requests above this go to the heap.
    static constexpr size_t kLargest = 1024;
    static constexpr size_t kPageBytes = 16384;

    static void* Allocate(size_t bytes);
    static void Free(void* p, size_t bytes) noexcept;
    // False under AddressSanitizer, where every request goes to the heap.
    static bool Pooling();
    // Gives back every page none of whose blocks is in use.
    static void Trim();
    // What the pages hold now (every size), in bytes: what the pool costs the heap.
    static size_t PageBytes();
    // What one block of this request costs inside the pool (the heap's own cost for larger ones
    // is not known here).
    static constexpr size_t BlockBytes(size_t bytes) { return (bytes + 7) / 8 * 8; }
};

// A standard allocator over the pool, for the objects' short lists.
template <class T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() noexcept = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(BlockPool::Allocate(Bytes(n))); }
    void deallocate(T* p, size_t n) noexcept { BlockPool::Free(p, Bytes(n)); }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const noexcept { return true; }

private:
    // Rounded to 16 so every block is aligned as the heap's would be.
    static size_t Bytes(size_t n) { return (n * sizeof(T) + 15) / 16 * 16; }
};

}  // namespace ls
