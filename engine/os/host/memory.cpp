#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "../os.h"

namespace kavo::os {
namespace {

constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

void release_free_memory() { ::malloc_trim(0); }

// A block of a large page or more starts on a large-page boundary, so that the system can give
// it large pages throughout: a first touch of a small page costs a fault of its own, which on a
// virtual machine costs as much as clearing many pages.
void* allocate_pages(size_t bytes, size_t filling) {
    const size_t slack = bytes >= kLargePage ? kLargePage : 0;
    void* mapped =
        ::mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* pages = static_cast<unsigned char*>(mapped);
    if (slack != 0) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(mapped);
        const size_t head = ((at + kLargePage - 1) & ~(kLargePage - 1)) - at;
        if (head != 0) ::munmap(mapped, head);
        pages += head;
        // The mapping past the block, whole pages of it.
        const size_t page = 4096;
        const size_t end = (head + bytes + page - 1) / page * page;
        if (end < bytes + slack)
            ::munmap(static_cast<unsigned char*>(mapped) + end, bytes + slack - end);
    }
    const size_t large = std::min(bytes, filling) & ~(kLargePage - 1);
    if (large != 0) ::madvise(pages, large, MADV_HUGEPAGE);
    return pages;
}

void free_pages(void* pages, size_t bytes) { ::munmap(pages, bytes); }

}  // namespace kavo::os
