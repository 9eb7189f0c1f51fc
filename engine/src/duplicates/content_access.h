// The file reads of the duplicate finder, as one replaceable table: the scan runs against the
// disk, tests run it against files in memory (hash collisions included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "duplicate_records.h"

namespace kavo {

struct FileMetadata {
    uint64_t size = 0;
    int64_t createdUnix = 0;
    int64_t modifiedUnix = 0;
};

using MetadataFunction = bool (*)(const std::u16string& path, FileMetadata& out);
// Hashes `count` files (at most kHashLanes) side by side: for each file i that hashes,
// hashes[i] gets its hash and succeeded[i] is set to 1; the others are left alone.
inline constexpr size_t kHashLanes = 4;
using HashFunction = void (*)(const DuplicateFileRecord* const* files, size_t count,
                              uint64_t* hashes, uint8_t* succeeded);
using CompareFunction = bool (*)(const std::u16string& a, const std::u16string& b);

struct ContentAccess {
    MetadataFunction read_metadata;
    HashFunction partial_hash;
    HashFunction full_hash;
    CompareFunction files_equal;
};

// read_file_metadata, partial_hashes, full_hashes and files_equal on the real files.
const ContentAccess& disk_content_access();

}  // namespace kavo
