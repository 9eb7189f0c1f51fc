#include "../../include/kavo_engine.h"
#include "../core/json.h"
#include "../core/state.h"

extern "C" {
// Over the empty index a search has no hits.
char* kavo_search_files_json(const char*, const char*, uint64_t, uint64_t, int64_t, int64_t,
                             uint32_t) {
    kavo::search_generation.fetch_add(1);
    return kavo::json_result("[]", "Failed to allocate result buffer.");
}
bool kavo_cancel_search(void) {
    kavo::search_generation.fetch_add(1);
    return true;
}
}
