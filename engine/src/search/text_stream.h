// The decoded text of one content pass, searched chunk by chunk: each chunk is searched behind
// the tail of the text before it, so a match across a chunk border is found.
#pragma once

#include <cstddef>
#include <vector>

#include "folded_needle.h"

namespace kavo {

class TextStream {
public:
    // `storage` is the calling thread's decoding buffer, reused from file to file.
    TextStream(const FoldedNeedle& needle, std::vector<char16_t>& storage);

    // Room for `units` decoded units, to be written there before match().
    char16_t* chunk_buffer(size_t units);
    // Searches the carried tail followed by the `units` just written; keeps the new tail (at most
    // needle length - 1 units) when nothing is found. `drop_bom` removes a leading U+FEFF of the
    // chunk first.
    bool match(size_t units, bool drop_bom = false);
    // match() for a chunk of ASCII bytes, each one unit, without widening the chunk.
    bool match_ascii(const unsigned char* bytes, size_t count);

private:
    const FoldedNeedle& needle_;
    std::vector<char16_t>& storage_;
    size_t carry_ = 0;
};

}  // namespace kavo
