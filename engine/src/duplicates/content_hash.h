// The finder's content hash: the 64-bit FNV-1a step from its own starting value. A grouping
// checksum only; equal hashes are always confirmed byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "content_access.h"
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

// The same for up to kHashLanes files at once (a HashFunction). One hash is a chain of
// dependent multiplies; running several files' chains side by side keeps the core busy.
void partial_hashes(const DuplicateFileRecord* const* files, size_t count, uint64_t* hashes,
                    uint8_t* succeeded);
void full_hashes(const DuplicateFileRecord* const* files, size_t count, uint64_t* hashes,
                 uint8_t* succeeded);

}  // namespace kavo
