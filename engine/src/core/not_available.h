// Answer of an export whose operation this build does not provide yet.
#pragma once

#include "last_error.h"

namespace kavo {
inline void set_not_available(const char* operation) {
    set_last_error(std::string(operation) + " is not available yet.");
}
}  // namespace kavo
