#include "../../include/kavo_engine.h"
#include "../core/json.h"
#include "../core/last_error.h"
#include "../core/state.h"
#include "search_scan.h"

namespace {
constexpr const char* kAllocationMessage = "Failed to allocate result buffer.";
}

extern "C" {

char* kavo_search_files_json(const char* query, const char* extension, uint64_t min_size,
                             uint64_t max_size, int64_t min_created_unix, int64_t max_created_unix,
                             uint32_t limit) {
    const uint64_t generation = kavo::search_generation.fetch_add(1) + 1;
    try {
        kavo::SearchArguments arguments;
        arguments.query = query == nullptr ? "" : query;
        arguments.extension = extension;
        arguments.minSize = min_size;
        arguments.maxSize = max_size;
        arguments.minCreatedUnix = min_created_unix;
        arguments.maxCreatedUnix = max_created_unix;
        arguments.limit = limit;
        const kavo::SearchPlan plan =
            kavo::make_search_plan(arguments, kavo::index_include_all_drives.load(), generation);
        const auto hits = kavo::run_search(plan);
        // A superseded search answers an empty list and leaves the last error alone.
        return kavo::json_result(hits ? kavo::write_search_results_json(*hits) : "[]",
                                 kAllocationMessage);
    } catch (...) {
        // Only the containers can throw here, when memory runs out.
        kavo::set_last_error(kAllocationMessage);
        return nullptr;
    }
}

bool kavo_cancel_search(void) {
    kavo::search_generation.fetch_add(1);
    return true;
}
}
