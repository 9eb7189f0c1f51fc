// The finder's content hash: the 64-bit FNV-1a step from its own starting value. A grouping
// checksum only; equal hashes are always confirmed byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "duplicate_records.h"

namespace kavo {

inline constexpr uint64_t kContentHashSeed = 0x14650fb0739d0383ull;
inline constexpr uint64_t kContentHashPrime = 0x100000001b3ull;

inline uint64_t fold_content_hash(uint64_t hash, const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * kContentHashPrime;
    return hash;
}

// The size (8 bytes, least significant first), then the first and the last 64 KiB of the file.
bool partial_hash(const DuplicateFileRecord& file, uint64_t& hash);
// The whole content, read to its end. Both fail on a cancel, an open, seek or read failure.
bool full_hash(const DuplicateFileRecord& file, uint64_t& hash);

}  // namespace kavo
