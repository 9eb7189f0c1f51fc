// Walks the USN_RECORD_V2 records of one block returned by FSCTL_ENUM_USN_DATA or
// FSCTL_READ_USN_JOURNAL: the block's first 8 bytes (the next cursor) are passed over, a record
// length of 0 or one running past the block ends it, and records that are shorter than 64
// bytes, of another major version than 2 or whose name runs past the record are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kavo {

struct UsnRecord {
    uint64_t frn = 0;
    uint64_t parentFrn = 0;
    int64_t usn = 0;
    uint32_t reason = 0;
    uint32_t attributes = 0;
    const unsigned char* nameBytes = nullptr;  // UTF-16LE, no terminator, possibly unaligned
    uint16_t nameLength = 0;                   // in bytes

    bool has_name() const { return nameLength >= 2; }
    std::u16string name() const;
};

class UsnRecordWalker {
public:
    // block: the buffer as the call filled it; length: the bytes it returned.
    UsnRecordWalker(const void* block, size_t length);
    // The next record taken from the block; false when the block has no more.
    bool next(UsnRecord& out);

private:
    const unsigned char* block_;
    size_t length_;
    size_t offset_ = 8;
};

}  // namespace kavo
