/*
 * Runs one duplicate scan for the C interface. It refuses when the index is not ready or another
 * scan is running. Otherwise it clamps the limits, builds the groups and writes them as JSON.
 * Every path after begin_duplicate_scan passes through finish_duplicate_scan, and each failure
 * returns null with the last error set.
 */
#include "duplicate_scan.h"

#include <algorithm>
#include <new>

#include "../core/json.h"
#include "../core/last_error.h"
#include "../core/state.h"
#include "duplicate_groups.h"
#include "duplicate_json.h"
#include "scan_gate.h"

namespace kavo {
namespace {

constexpr const char* kAllocationMessage = "Failed to allocate duplicate results buffer.";

}  // namespace

char* find_duplicates_json(uint64_t minSize, uint32_t maxGroups, uint32_t maxFilesPerGroup,
                           const ContentAccess& access) {
    if (!index_ready.load()) {
        set_last_error("Index is not ready yet. Wait for indexing to finish.");
        return nullptr;
    }
    if (!begin_duplicate_scan()) {
        set_last_error("Duplicate scan is already running.");
        return nullptr;
    }
    maxFilesPerGroup = std::clamp<uint32_t>(maxFilesPerGroup, 2, 400);
    maxGroups = std::clamp<uint32_t>(maxGroups, 1, 1000);
    // Example: maxGroups 0 becomes 1, maxFilesPerGroup 5000 becomes 400, and a minSize of 0 means
    // 1 MiB.
    if (minSize == 0) minSize = 1048576;

    std::vector<DuplicateGroupRecord> groups;
    bool built = true;
    try {
        groups = build_duplicate_groups(minSize, maxGroups, maxFilesPerGroup, access);
    } catch (const std::bad_alloc&) {
        built = false;
    }
    // A cancel is checked first, so it is the error reported even when building also failed for
    // lack of memory.
    if (finish_duplicate_scan(built)) {
        set_last_error("Duplicate scan cancelled.");
        return nullptr;
    }
    if (!built) {
        set_last_error(kAllocationMessage);
        return nullptr;
    }
    try {
        return json_result(write_duplicate_groups_json(groups), kAllocationMessage);
    } catch (const std::bad_alloc&) {
        set_last_error(kAllocationMessage);
        return nullptr;
    }
}

}  // namespace kavo
