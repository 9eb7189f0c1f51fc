#include "../../include/kavo_engine.h"
#include "../core/not_available.h"

extern "C" {
char* scan_mft(const char*) {
    kavo::set_not_available("scan_mft");
    return nullptr;
}
}
