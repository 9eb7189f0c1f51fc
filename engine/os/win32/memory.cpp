#include <malloc.h>

#include "../os.h"
#include "win32.h"

namespace kavo::os {

void release_free_memory() { _heapmin(); }

void* allocate_pages(size_t bytes, size_t) {
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void free_pages(void* pages, size_t) { VirtualFree(pages, 0, MEM_RELEASE); }

}  // namespace kavo::os
