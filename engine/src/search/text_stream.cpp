#include "text_stream.h"

#include <algorithm>
#include <string_view>

namespace kavo {

TextStream::TextStream(const FoldedNeedle& needle, std::vector<char16_t>& storage)
    : needle_(needle), storage_(storage) {}

char16_t* TextStream::chunk_buffer(size_t units) {
    if (storage_.size() < carry_ + units) storage_.resize(carry_ + units);
    return storage_.data() + carry_;
}

bool TextStream::match(size_t units, bool drop_bom) {
    if (needle_.empty()) return true;
    char16_t* chunk = storage_.data() + carry_;
    if (drop_bom && units > 0 && chunk[0] == u'\uFEFF') {
        std::copy(chunk + 1, chunk + units, chunk);
        --units;
    }
    const size_t length = carry_ + units;
    if (needle_.found_in(std::u16string_view(storage_.data(), length))) return true;
    const size_t keep = std::min(length, needle_.size() - 1);
    std::copy(storage_.data() + length - keep, storage_.data() + length, storage_.data());
    carry_ = keep;
    return false;
}

bool TextStream::match_ascii(const unsigned char* bytes, size_t count) {
    if (needle_.empty()) return true;
    const size_t tail = needle_.size() - 1;
    // A match that begins in the carried tail ends within the chunk's first `tail` units.
    if (carry_ > 0) {
        const size_t front = std::min(count, tail);
        std::copy(bytes, bytes + front, chunk_buffer(front));
        if (needle_.found_in(std::u16string_view(storage_.data(), carry_ + front))) return true;
    }
    if (needle_.found_in_ascii(bytes, count)) return true;
    if (count >= tail) {
        if (storage_.size() < tail) storage_.resize(tail);
        std::copy(bytes + count - tail, bytes + count, storage_.data());
        carry_ = tail;
        return false;
    }
    std::copy(bytes, bytes + count, chunk_buffer(count));
    const size_t length = carry_ + count;
    const size_t keep = std::min(length, tail);
    std::copy(storage_.data() + length - keep, storage_.data() + length, storage_.data());
    carry_ = keep;
    return false;
}

}  // namespace kavo
