#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/scene/BlockPool.h"

namespace ls {

// The short list every scene object keeps twice (its children, its components), in the block
// pool. It reads as a std::vector does (size, indexing, iteration over plain pointers) but is 16
// bytes instead of 24: its size and room fit in 32 bits each, and an agent's three objects carry
// six of these. Grows by doubling as a vector does; elements are moved when it grows.
template <class T>
class BlockList {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    BlockList() = default;
    BlockList(const BlockList&) = delete;
    BlockList& operator=(const BlockList&) = delete;
    ~BlockList() {
        clear();
        Release(items_, capacity_);
    }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return items_; }
    const T* data() const { return items_; }
    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    T& front() { return items_[0]; }
    const T& front() const { return items_[0]; }
    T& back() { return items_[size_ - 1]; }
    const T& back() const { return items_[size_ - 1]; }
    iterator begin() { return items_; }
    iterator end() { return items_ + size_; }
    const_iterator begin() const { return items_; }
    const_iterator end() const { return items_ + size_; }

    void reserve(size_t n) {
        if (n > capacity_) Regrow(n);
    }
    void push_back(T value) {
        if (size_ == capacity_) Regrow(capacity_ ? 2 * static_cast<size_t>(capacity_) : 1);
        new (items_ + size_) T(std::move(value));
        ++size_;
    }
    void insert(iterator at, T value) {
        const size_t i = static_cast<size_t>(at - items_);
        push_back(std::move(value));
        for (size_t k = size_ - 1; k > i; --k) std::swap(items_[k], items_[k - 1]);
    }
    // Removes [first, last), keeping the order of the rest.
    iterator erase(iterator first, iterator last) {
        if (first == last) return first;
        iterator out = first;
        for (iterator in = last; in != end(); ++in, ++out) *out = std::move(*in);
        for (iterator p = out; p != end(); ++p) p->~T();
        size_ = static_cast<uint32_t>(out - items_);
        return first;
    }
    void clear() {
        for (size_t i = 0; i < size_; ++i) items_[i].~T();
        size_ = 0;
    }

private:
    // Rounded to 16 so every block is aligned as the heap's would be.
    static size_t Bytes(size_t n) { return (n * sizeof(T) + 15) / 16 * 16; }
    static void Release(T* items, size_t capacity) {
        if (items) BlockPool::Free(items, Bytes(capacity));
    }
    void Regrow(size_t n) {
        T* grown = static_cast<T*>(BlockPool::Allocate(Bytes(n)));
        for (size_t i = 0; i < size_; ++i) {
            new (grown + i) T(std::move(items_[i]));
            items_[i].~T();
        }
        Release(items_, capacity_);
        items_ = grown;
        capacity_ = static_cast<uint32_t>(n);
    }

    T* items_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
};

}  // namespace ls
