// The C interface's own exports: the last error and string release.
#include <cstdlib>

#include "../include/kavo_engine.h"
#include "core/last_error.h"

extern "C" {

const char* kavo_last_error(void) { return kavo::last_error_for_thread(); }

void kavo_free_string(char* text) { std::free(text); }
}
