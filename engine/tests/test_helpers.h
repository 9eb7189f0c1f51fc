// Small helpers shared by the engine tests.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "src/core/text.h"
#include "src/index/index_store.h"

namespace kavo::test {

inline std::u16string w(const char* utf8) { return utf8_to_wide(utf8); }

struct IndexEntry {
    std::u16string path;
    bool isDirectory = false;
};

// Replaces the index by these records, in this order (frns from 100, all under folder 5).
inline void install_index(const std::vector<IndexEntry>& entries) {
    VolumeScan scan;
    uint64_t frn = 100;
    for (const IndexEntry& entry : entries)
        scan.records.push_back({frn++, 5, entry.path, entry.isDirectory});
    std::unique_lock<IndexLock> hold(index_lock);
    install_volume_scan(std::move(scan));
}

}  // namespace kavo::test
