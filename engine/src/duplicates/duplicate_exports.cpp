#include "../../include/kavo_engine.h"
#include "../core/not_available.h"

extern "C" {
char* kavo_find_duplicates_json(uint64_t, uint32_t, uint32_t) {
    kavo::set_not_available("Duplicate scan");
    return nullptr;
}
char* kavo_duplicate_scan_status_json(void) {
    kavo::set_not_available("Duplicate scan status");
    return nullptr;
}
bool kavo_cancel_duplicate_scan(void) {
    kavo::set_not_available("Duplicate scan");
    return false;
}
}
