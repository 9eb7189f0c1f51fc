// The duplicate finder: the indexed files of at least a minimum size grouped by identical
// content, narrowed stage by stage (size, partial hash, full hash, bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content_access.h"
#include "duplicate_records.h"

namespace kavo {

// Runs one whole scan on the calling thread with limits already clamped (minSize at least 1).
// Moves dup_scanned, dup_total and dup_groups as it goes and stops early on dup_cancel or when
// maxGroups groups are found. Of a non-empty index, one item of dup_total stays undone: the
// scan's end, which finish_duplicate_scan counts. The groups come back sorted by group_order.
std::vector<DuplicateGroupRecord> build_duplicate_groups(
    uint64_t minSize, uint32_t maxGroups, uint32_t maxFilesPerGroup,
    const ContentAccess& access = disk_content_access());

// "%016llx-%016llx-%08lx" of the size, the full hash and the group's sequence number.
std::string format_group_id(uint64_t size, uint64_t hash, uint32_t sequence);

// More wasted bytes (size × (fileCount − 1)) first, then more files first.
bool group_order(const DuplicateGroupRecord& a, const DuplicateGroupRecord& b);

}  // namespace kavo
