// The exports kavo_list_drives_json and kavo_delete_path.
#include "../../include/kavo_engine.h"
#include "../core/json.h"
#include "../core/text.h"
#include "delete.h"
#include "drive_list.h"

extern "C" {

char* kavo_list_drives_json(void) {
    return kavo::json_result(kavo::write_drives_json(kavo::enumerate_drives()),
                             "Failed to allocate drives result buffer.");
}

bool kavo_delete_path(const char* path, bool recycle_bin) {
    return kavo::delete_path(kavo::utf8_to_wide(path != nullptr ? path : ""), recycle_bin);
}
}
