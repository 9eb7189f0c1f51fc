// The two volume scanners share one form so that an indexing run can call either:
// true: `scan` holds the result; false with `cancelled` set: superseded (errorText untouched);
// false with `cancelled` clear: failed, errorText holds the reason.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "../index/index_store.h"

namespace kavo {

using ScanFunction = bool (*)(const std::u16string& letter, VolumeScan& scan, bool includeFolders,
                              uint64_t generation, bool& cancelled, std::string& errorText);

bool can_open_volume(const std::u16string& letter);
bool scan_volume_mft(const std::u16string& letter, VolumeScan& scan, bool includeFolders,
                     uint64_t generation, bool& cancelled, std::string& errorText);
bool scan_volume_walk(const std::u16string& letter, VolumeScan& scan, bool includeFolders,
                      uint64_t generation, bool& cancelled, std::string& errorText);

using PathCache = std::unordered_map<uint64_t, std::u16string>;
using FrnSet = std::unordered_set<uint64_t>;

// The full path of frn through the directory map, following parent links up to rootFrn (whose
// path is rootPath). Every folder resolved on the way is cached; failures are not. false when
// the chain leaves the map or loops (visiting guards the chain and is left as it was found).
// A loop over the chain, so deep trees need no stack.
bool resolve_frn_path(uint64_t frn, uint64_t rootFrn, const std::u16string& rootPath,
                      const DirectoryMap& dirMap, PathCache& pathCache, FrnSet& visiting,
                      std::u16string& path);

// The export's JSON: [{"name","path","isDirectory"}, ...].
std::string scan_mft_json(const RecordStore& records);

}  // namespace kavo
