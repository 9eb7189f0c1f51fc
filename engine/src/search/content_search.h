// Whether the text of one file contains a search's content needle.
//
// Files are read in chunks of 256 KiB into buffers kept per thread, decoded as the mode says (or
// as the first 4096 bytes suggest, for Detect) and searched chunk by chunk. Every failure, and a
// superseded search, answers false; nothing is reported.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "../../os/os.h"
#include "content_mode.h"
#include "folded_needle.h"

namespace kavo {

inline constexpr uint32_t kContentChunk = 262144;

// What ends a content test early: a newer search than `generation` (0: never), or `stop` once
// set (the search needs no more answers).
struct ContentStop {
    uint64_t generation = 0;
    const std::atomic<bool>* stop = nullptr;

    bool now() const;
};

// `generation` names the search (0: never superseded).
bool content_matches(const std::u16string& path, const FoldedNeedle& needle, ContentMode mode,
                     uint64_t generation);
bool content_matches(const std::u16string& path, const FoldedNeedle& needle, ContentMode mode,
                     const ContentStop& stop);

// An open file read chunk by chunk from its start. Bytes already read from the start (the
// detection's head) are handed out again in front of the file's next bytes instead of being read
// twice, so every chunk keeps the borders a read from the start gives. A read into the head's own
// buffer hands the head out in place; the file is read again on a later rewind.
class ContentReader {
public:
    explicit ContentReader(os::Handle file) : file_(file) {}

    // Reads up to `count` bytes from the start and keeps them as the head.
    bool read_head(unsigned char* bytes, uint32_t count, uint32_t& read);
    // Back to the start of the file; a seek only when the head cannot stand for it.
    bool rewind();
    // Up to `size` bytes (at least the head's); fewer only at the end of the file.
    bool read(unsigned char* buffer, uint32_t size, uint32_t& count);

private:
    os::Handle file_;
    const unsigned char* head_ = nullptr;
    uint32_t head_count_ = 0;
    bool head_is_file_ = false;  // the file ended within the head
    uint64_t position_ = 0;      // the handle's file position
    bool at_head_ = false;       // the next read starts with the head
    bool at_end_ = false;        // the file's last bytes have been handed out
};

// The passes over an open file, each from its start.
bool search_ansi_content(ContentReader& file, const FoldedNeedle& needle, const ContentStop& stop);
bool search_utf16_content(ContentReader& file, const FoldedNeedle& needle, bool big_endian,
                          const ContentStop& stop);
// `ascii_only`, when given, is set when the pass read the whole file and found no byte above 0x7F.
bool search_utf8_content(ContentReader& file, const FoldedNeedle& needle, const ContentStop& stop,
                         bool* ascii_only = nullptr);

}  // namespace kavo
