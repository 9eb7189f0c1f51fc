#include "../../include/kavo_engine.h"
#include "../core/not_available.h"
#include "../core/state.h"

extern "C" {
bool kavo_start_indexing(const char*, bool, bool) {
    kavo::set_not_available("Indexing");
    return false;
}
bool kavo_is_indexing(void) { return kavo::indexing_active.load(); }
bool kavo_is_index_ready(void) { return kavo::index_ready.load(); }
uint64_t kavo_indexed_file_count(void) { return kavo::indexed_count.load(); }
}
