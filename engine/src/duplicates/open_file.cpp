/*
 * Holds one OS file handle. The constructor opens it, and the destructor closes it only if that
 * open succeeded. read and seek pass straight to the OS calls on that handle.
 */
#include "open_file.h"

namespace kavo {

OpenFile::OpenFile(const std::u16string& path, uint32_t hint)
    : handle_(os::create_file(path, os::access::generic_read, os::share::all,
                              os::disposition::open_existing, hint)) {}

OpenFile::~OpenFile() {
    if (is_open()) os::close_handle(handle_);
}

bool OpenFile::read(unsigned char* buffer, uint32_t count, uint32_t& got) {
    got = 0;
    return os::read_file(handle_, buffer, count, &got);
}

bool OpenFile::seek(uint64_t position) {
    return os::set_file_pointer_ex(handle_, static_cast<int64_t>(position), nullptr,
                                   os::seek::begin);
}

}  // namespace kavo
