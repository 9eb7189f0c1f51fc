// The file reads of the duplicate finder, as one replaceable table: the scan runs against the
// disk, tests run it against files in memory (hash collisions included).
#pragma once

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
using HashFunction = bool (*)(const DuplicateFileRecord& file, uint64_t& hash);
using CompareFunction = bool (*)(const std::u16string& a, const std::u16string& b);

struct ContentAccess {
    MetadataFunction read_metadata;
    HashFunction partial_hash;
    HashFunction full_hash;
    CompareFunction files_equal;
};

// read_duplicate_metadata, partial_hash, full_hash and files_equal on the real files.
const ContentAccess& disk_content_access();

}  // namespace kavo
