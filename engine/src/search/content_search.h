// Whether the text of one file contains a search's content needle.
//
// Files are read in chunks of 256 KiB into buffers kept per thread, decoded as the mode says (or
// as the first 4096 bytes suggest, for Detect) and searched chunk by chunk. Every failure, and a
// superseded search, answers false; nothing is reported.
#pragma once

#include <cstdint>
#include <string>

#include "../../os/os.h"
#include "content_mode.h"
#include "folded_needle.h"

namespace kavo {

inline constexpr uint32_t kContentChunk = 262144;

// `generation` names the search (0: never superseded).
bool content_matches(const std::u16string& path, const FoldedNeedle& needle, ContentMode mode,
                     uint64_t generation);

// The passes over an open file, each from its start.
bool search_ansi_content(os::Handle file, const FoldedNeedle& needle, uint64_t generation);
bool search_utf16_content(os::Handle file, const FoldedNeedle& needle, bool big_endian,
                          uint64_t generation);
// `ascii_only`, when given, is set when the pass read the whole file and found no byte above 0x7F.
bool search_utf8_content(os::Handle file, const FoldedNeedle& needle, uint64_t generation,
                         bool* ascii_only = nullptr);

}  // namespace kavo
