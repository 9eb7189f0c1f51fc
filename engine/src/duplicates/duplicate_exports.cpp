// The duplicate finder's C interface.
#include <new>

#include "../../include/kavo_engine.h"
#include "../core/json.h"
#include "../core/last_error.h"
#include "content_access.h"
#include "duplicate_json.h"
#include "duplicate_scan.h"
#include "scan_gate.h"

namespace {
// Set as the last error when building the status text throws bad_alloc, and also passed to
// json_result.
constexpr const char* kStatusAllocationMessage = "Failed to allocate duplicate status buffer.";
}

extern "C" {

char* kavo_find_duplicates_json(uint64_t min_size, uint32_t max_groups,
                                uint32_t max_files_per_group) {
    // The limits are clamped inside find_duplicates_json, and a min_size of 0 there becomes 1 MiB.
    return kavo::find_duplicates_json(min_size, max_groups, max_files_per_group,
                                      kavo::disk_content_access());
}

char* kavo_duplicate_scan_status_json(void) {
    try {
        return kavo::json_result(kavo::write_duplicate_status_json(), kStatusAllocationMessage);
    } catch (const std::bad_alloc&) {
        kavo::set_last_error(kStatusAllocationMessage);
        return nullptr;
    }
}

// A scan that sees the request ends early, and its find call returns null with the cancel error
// set.
bool kavo_cancel_duplicate_scan(void) { return kavo::request_duplicate_cancel(); }
}
