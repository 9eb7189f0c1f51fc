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

}  // namespace kavo
