#include <malloc.h>
#include <sys/mman.h>

#include "../os.h"

namespace kavo::os {

void release_free_memory() { ::malloc_trim(0); }

void* allocate_pages(size_t bytes) {
    void* pages =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
    ::madvise(pages, bytes, MADV_HUGEPAGE);
    return pages;
}

void free_pages(void* pages, size_t bytes) { ::munmap(pages, bytes); }

}  // namespace kavo::os
