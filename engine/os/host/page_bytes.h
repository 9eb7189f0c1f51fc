// A growable run of bytes in whole pages of its own. The folder walk's threads keep their
// records and their pending folders in these rather than on the heap: the free memory a thread's
// heap arena is left with stays resident after the thread has ended.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "../os.h"

namespace kavo::os::host {

class PageBytes {
public:
    PageBytes() = default;
    explicit PageBytes(size_t capacity) { grow(capacity); }
    ~PageBytes() {
        if (data_ != nullptr) free_pages(data_, capacity_);
    }
    PageBytes(PageBytes&& other) noexcept { swap(other); }
    PageBytes& operator=(PageBytes&& other) noexcept {
        PageBytes gone(std::move(other));
        swap(gone);
        return *this;
    }
    PageBytes(const PageBytes&) = delete;
    PageBytes& operator=(const PageBytes&) = delete;

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }

    // `count` more bytes at the end, uninitialised.
    unsigned char* extend(size_t count) {
        if (size_ + count > capacity_) grow(std::max(size_ + count, 2 * capacity_));
        unsigned char* at = data_ + size_;
        size_ += count;
        return at;
    }
    void append(const void* from, size_t count) {
        if (count != 0) std::memcpy(extend(count), from, count);
    }
    void shrink(size_t count) { size_ = std::min(size_, count); }
    void clear() { size_ = 0; }
    void swap(PageBytes& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    void grow(size_t capacity) {
        constexpr size_t kPage = 4096;
        capacity = (capacity + kPage - 1) / kPage * kPage;
        auto* grown = static_cast<unsigned char*>(allocate_pages(capacity));
        if (grown == nullptr) throw std::bad_alloc();
        if (size_ != 0) std::memcpy(grown, data_, size_);
        if (data_ != nullptr) free_pages(data_, capacity_);
        data_ = grown;
        capacity_ = capacity;
    }

    unsigned char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace kavo::os::host
