// One file opened for the finder's reads, closed when it goes out of scope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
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

// A read buffer of `size` bytes that the calling thread keeps until it ends, one per `Slot` type;
// null when it cannot be allocated.
template <typename Slot>
unsigned char* thread_buffer(size_t size) {
    thread_local std::unique_ptr<unsigned char[]> buffer;
    if (buffer == nullptr) buffer.reset(new (std::nothrow) unsigned char[size]);
    return buffer.get();
}

}  // namespace kavo
