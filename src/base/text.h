// Text helpers shared by the layers above the engine, over the engine's UTF-8/UTF-16
// conversion and its fixed white-space set (kavo_text.h).
#pragma once

#include <string>
#include <string_view>

#include "kavo_text.h"

namespace kavo {

// The bytes as UTF-8, each invalid sequence replaced with U+FFFD.
std::string valid_utf8(std::string_view bytes);
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The text without leading and trailing white space of the fixed set, never the process
// locale's; invalid UTF-8 comes back as U+FFFD.
std::string trim_white_space(std::string_view utf8);

// The display text of an errno value.
std::string errno_text(int err);

}  // namespace kavo
