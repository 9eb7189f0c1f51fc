#include "../../include/kavo_engine.h"
#include "../core/not_available.h"

extern "C" {
char* kavo_list_drives_json(void) {
    kavo::set_not_available("Drive listing");
    return nullptr;
}
bool kavo_delete_path(const char*, bool) {
    kavo::set_not_available("Delete");
    return false;
}
}
