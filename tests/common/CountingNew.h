#pragma once
// Counts every heap allocation of the test binary, so a test can show that a steady step makes
// none: HeapAllocations() before and after. Replacing the global operators is a whole-program
// act, so exactly one source file of a test binary includes this header.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace ls::test {

inline std::atomic<uint64_t>& HeapAllocationCounter() {
    static std::atomic<uint64_t> count{0};
    return count;
}
inline uint64_t HeapAllocations() { return HeapAllocationCounter().load(); }

}  // namespace ls::test

// GCC sees the free() below meet pointers it knows came from operator new once this is inlined
// into callers; that pairing is exactly what replacing the global operators means.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    ls::test::HeapAllocationCounter().fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// The library's temporary buffers (std::stable_sort) ask without exceptions; they are freed by the
// plain delete below, so they must come from malloc too.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ls::test::HeapAllocationCounter().fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
