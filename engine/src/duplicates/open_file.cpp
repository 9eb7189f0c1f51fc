#include "open_file.h"

#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace kavo {
namespace {

struct Pool {
    std::mutex mutex;
    std::vector<std::pair<size_t, unsigned char*>> free;  // size, buffer
};

Pool& pool() {
    static Pool instance;
    return instance;
}

}  // namespace

namespace read_buffers {

unsigned char* take(size_t size) {
    {
        std::lock_guard hold(pool().mutex);
        auto& free = pool().free;
        for (auto it = free.begin(); it != free.end(); ++it) {
            if (it->first == size) {
                unsigned char* buffer = it->second;
                free.erase(it);
                return buffer;
            }
        }
    }
    return new (std::nothrow) unsigned char[size];
}

void give_back(unsigned char* buffer, size_t size) {
    if (buffer == nullptr) return;
    std::lock_guard hold(pool().mutex);
    try {
        pool().free.emplace_back(size, buffer);
    } catch (const std::bad_alloc&) {
        delete[] buffer;
    }
}

}  // namespace read_buffers

void release_read_buffers() {
    std::vector<std::pair<size_t, unsigned char*>> free;
    {
        std::lock_guard hold(pool().mutex);
        free.swap(pool().free);
    }
    for (const auto& [size, buffer] : free) delete[] buffer;
}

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
