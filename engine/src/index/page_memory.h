// Memory for the index's large arrays: from 1 MiB up in whole pages of their own (large pages
// where the system gives them, so that filling them costs few page faults, and handed back to
// the system when freed); smaller ones from the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "../../os/os.h"

namespace kavo {

inline constexpr size_t kPagesFrom = size_t{1} << 20;

// `filling`: the bytes written at once; the rest is room (see os::allocate_pages).
inline void* allocate_block(size_t bytes, size_t pagesFrom = kPagesFrom,
                            size_t filling = SIZE_MAX) {
    if (bytes < pagesFrom) return ::operator new(bytes);
    void* pages = os::allocate_pages(bytes, filling);
    if (pages == nullptr) throw std::bad_alloc();
    return pages;
}

inline void free_block(void* block, size_t bytes, size_t pagesFrom = kPagesFrom) {
    if (block == nullptr) return;
    if (bytes < pagesFrom) {
        ::operator delete(block);
    } else {
        os::free_pages(block, bytes);
    }
}

// PagesFrom 0: pages at every size, for the passing structures of worker threads, whose freed
// heap would stay resident in the threads' arenas.
template <typename T, size_t PagesFrom = kPagesFrom>
struct PageAllocator {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = PageAllocator<U, PagesFrom>;
    };
    PageAllocator() = default;
    template <typename U>
    PageAllocator(const PageAllocator<U, PagesFrom>&) {}
    T* allocate(size_t count) {
        return static_cast<T*>(allocate_block(count * sizeof(T), PagesFrom));
    }
    void deallocate(T* block, size_t count) { free_block(block, count * sizeof(T), PagesFrom); }
    template <typename U>
    bool operator==(const PageAllocator<U, PagesFrom>&) const {
        return true;
    }
};

template <typename T>
using PageVector = std::vector<T, PageAllocator<T>>;

}  // namespace kavo
