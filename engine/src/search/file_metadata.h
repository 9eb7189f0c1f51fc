// Size and times of a path, as the filters and the hits need them.
#pragma once

#include <cstdint>
#include <string>

namespace kavo {

// A FILETIME count (100 ns since 1601) in Unix seconds, rounded down; times before 1970 give 0.
int64_t filetime_to_unix(uint64_t filetime);

// GetFileAttributesExW of the path; on false the system error is left for os::get_last_error().
bool read_file_metadata(const std::u16string& path, uint64_t& size, int64_t& createdUnix,
                        int64_t& modifiedUnix);

// The system errors for which a hit whose metadata cannot be read is dropped rather than kept
// with zeros: the item is gone or its path cannot be reached.
bool metadata_error_drops_hit(uint32_t code);

}  // namespace kavo
