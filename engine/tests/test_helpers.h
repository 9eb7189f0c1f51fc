// Small helpers shared by the engine tests.
#pragma once

#include <string>

#include "src/core/text.h"

namespace kavo::test {

inline std::u16string w(const char* utf8) { return utf8_to_wide(utf8); }

}  // namespace kavo::test
