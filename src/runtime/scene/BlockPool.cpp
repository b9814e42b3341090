/*
 * Serves small requests from one free list per 8-byte size step. Allocate pops a freed block or,
 * when the list is empty, carves the next one from the newest page; Free pushes a block back, and
 * Trim returns wholly free pages to the heap. Blocks carry no header, so Free must get the same
 * byte count as Allocate did: the count alone picks the list.
 */
#include "runtime/scene/BlockPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LS_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LS_POOL_BYPASS 1
#endif
#endif

namespace ls {

namespace {

// Written over the start of a freed block, so the list needs no memory of its own.
struct FreeBlock {
    FreeBlock* next;
};

// One block size: its free blocks, its pages and how far the newest page is carved.
struct SizeClass {
    std::mutex lock;
    FreeBlock* free = nullptr;
    std::vector<char*> pages;
    char* carvePage = nullptr;  // the newest page, carved block by block
    char* carve = nullptr;      // its next uncarved block
    char* carveEnd = nullptr;
};

// Class k holds blocks of k * 8 bytes: 1024 / 8 + 1 = 129 slots. Slot 0 stays unused, as a request
// for 0 bytes counts as 1.
constexpr size_t kClasses = BlockPool::kLargest / 8 + 1;

struct Pools {
    SizeClass classes[kClasses];
    // Atomic because the size classes change it under different locks.
    std::atomic<size_t> pageBytes{0};
};

// Never destroyed: objects freed by other statics' destructors at exit still find their pool.
Pools& State() {
    static Pools* pools = new Pools;
    return *pools;
}

// The caller holds c.lock.
[[maybe_unused]] void* Carve(SizeClass& c, size_t size) {
    // With no page yet, both pointers are null and the difference is 0, so the first call takes a
    // page too.
    if (static_cast<size_t>(c.carveEnd - c.carve) < size) {
        char* page = static_cast<char*>(::operator new(BlockPool::kPageBytes));
        c.pages.push_back(page);
        State().pageBytes.fetch_add(BlockPool::kPageBytes, std::memory_order_relaxed);
        c.carvePage = c.carve = page;
        // Ends at the last whole block: for 48 bytes, 16384 / 48 = 341 blocks, so 16368 bytes are
        // carved and 16 left over.
        c.carveEnd = page + BlockPool::kPageBytes / size * size;
    }
    void* p = c.carve;
    c.carve += size;
    return p;
}

// Gives back the pages of one size whose blocks are all free.
void TrimClass(SizeClass& c, size_t size) {
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.pages.empty()) return;
    // Sorted by address for the binary search in pageOf. The order may change freely, since
    // carvePage marks the newest page.
    std::sort(c.pages.begin(), c.pages.end());
    auto pageOf = [&](const void* p) {
        // Finds the first page starting after p; the one before it holds p.
        const auto it = std::upper_bound(c.pages.begin(), c.pages.end(), static_cast<const char*>(p),
                                         [](const char* a, const char* b) { return a < b; });
        return static_cast<size_t>(it - c.pages.begin()) - 1;
    };
    std::vector<size_t> freeOn(c.pages.size(), 0);
    for (FreeBlock* b = c.free; b; b = b->next) ++freeOn[pageOf(b)];
    const size_t perPage = BlockPool::kPageBytes / size;
    std::vector<bool> empty(c.pages.size(), false);
    size_t gone = 0;
    for (size_t i = 0; i < c.pages.size(); ++i) {
        // The page being carved counts only the blocks handed out so far.
        const size_t carved = c.pages[i] == c.carvePage ? static_cast<size_t>(c.carve - c.pages[i]) / size : perPage;
        // As many free blocks as were ever handed out means none is in use: with 3 carved and 3
        // free, the page can go.
        empty[i] = freeOn[i] == carved;
        gone += empty[i];
    }
    if (gone == 0) return;
    // The links lie inside the free blocks, so those on departing pages must be unlinked before
    // the pages are deleted.
    FreeBlock** link = &c.free;
    while (*link) {
        if (empty[pageOf(*link)]) *link = (*link)->next;
        else link = &(*link)->next;
    }
    std::vector<char*> kept;
    kept.reserve(c.pages.size() - gone);
    for (size_t i = 0; i < c.pages.size(); ++i) {
        if (!empty[i]) {
            kept.push_back(c.pages[i]);
            continue;
        }
        // Cleared so that the next Carve takes a new page instead of carving deleted memory.
        if (c.pages[i] == c.carvePage) c.carvePage = c.carve = c.carveEnd = nullptr;
        ::operator delete(c.pages[i]);
        State().pageBytes.fetch_sub(BlockPool::kPageBytes, std::memory_order_relaxed);
    }
    c.pages.swap(kept);
}

}  // namespace

void* BlockPool::Allocate(size_t bytes) {
#ifdef LS_POOL_BYPASS
    return ::operator new(bytes);
#else
    if (bytes == 0) bytes = 1;
    if (bytes > kLargest) return ::operator new(bytes);
    const size_t size = BlockBytes(bytes);
    SizeClass& c = State().classes[size / 8];
    std::lock_guard<std::mutex> guard(c.lock);
    if (FreeBlock* b = c.free) {
        c.free = b->next;
        return b;
    }
    return Carve(c, size);
#endif
}

void BlockPool::Free(void* p, size_t bytes) noexcept {
    if (!p) return;
#ifdef LS_POOL_BYPASS
    (void)bytes;
    ::operator delete(p);
#else
    // The same adjustments as in Allocate, so a block returns to where it came from.
    if (bytes == 0) bytes = 1;
    if (bytes > kLargest) {
        ::operator delete(p);
        return;
    }
    SizeClass& c = State().classes[BlockBytes(bytes) / 8];
    std::lock_guard<std::mutex> guard(c.lock);
    FreeBlock* b = static_cast<FreeBlock*>(p);
    b->next = c.free;
    c.free = b;
#endif
}

void BlockPool::Trim() {
#ifndef LS_POOL_BYPASS
    Pools& s = State();
    // Starts at 1: slot 0 has block size 0, by which TrimClass would divide.
    for (size_t k = 1; k < kClasses; ++k) TrimClass(s.classes[k], k * 8);
#endif
}

bool BlockPool::Pooling() {
#ifdef LS_POOL_BYPASS
    return false;
#else
    return true;
#endif
}

size_t BlockPool::PageBytes() { return State().pageBytes.load(std::memory_order_relaxed); }

}  // namespace ls
