// The two volume scanners share one form so that an indexing run can call either:
// true: `scan` holds the result; false with `cancelled` set: superseded (errorText untouched);
// false with `cancelled` clear: failed, errorText holds the reason.
#pragma once

#include <string>

#include "../index/index_store.h"

namespace kavo {

using ScanFunction = bool (*)(const std::u16string& letter, VolumeScan& scan, bool includeFolders,
                              uint64_t generation, bool& cancelled, std::string& errorText);

bool can_open_volume(const std::u16string& letter);
bool scan_volume_mft(const std::u16string& letter, VolumeScan& scan, bool includeFolders,
                     uint64_t generation, bool& cancelled, std::string& errorText);
bool scan_volume_walk(const std::u16string& letter, VolumeScan& scan, bool includeFolders,
                      uint64_t generation, bool& cancelled, std::string& errorText);

}  // namespace kavo
