// One file opened for the finder's reads, closed when it goes out of scope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "../../os/os.h"

namespace kavo {

class OpenFile {
public:
    // Read access, all sharing, existing files only; `hint` is the access-pattern flag.
    OpenFile(const std::u16string& path, uint32_t hint);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool is_open() const { return handle_ != os::invalid_handle(); }
    // One read of up to `count` bytes; false when it fails.
    bool read(unsigned char* buffer, uint32_t count, uint32_t& got);
    bool seek(uint64_t position);

private:
    os::Handle handle_;
};

namespace read_buffers {
// Buffers of ended threads wait here for the next ones: every stage starts fresh worker threads,
// and fresh memory for each would cost a page fault per page and an unmap per thread.
unsigned char* take(size_t size);
void give_back(unsigned char* buffer, size_t size);
struct Held {
    unsigned char* data = nullptr;
    size_t size = 0;
    ~Held() { give_back(data, size); }
};
}  // namespace read_buffers

// Frees the buffers that no thread holds; the scan calls it at its end.
void release_read_buffers();

// A read buffer of `size` bytes that the calling thread keeps until it ends, one per `Slot` type;
// null when it cannot be allocated.
template <typename Slot>
unsigned char* thread_buffer(size_t size) {
    thread_local read_buffers::Held buffer;
    if (buffer.data == nullptr) {
        buffer.data = read_buffers::take(size);
        buffer.size = size;
    }
    return buffer.data;
}

}  // namespace kavo
