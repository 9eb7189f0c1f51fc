// Text helpers of the command layer.
#pragma once

#include <string>
#include <string_view>

namespace kavo::commands {

// The bytes as UTF-8, each invalid sequence replaced with U+FFFD.
std::string valid_utf8(std::string_view bytes);

// The text without leading and trailing Unicode white space.
std::string trim_white_space(std::string_view utf8);

// The display text of an errno value.
std::string errno_text(int err);

}  // namespace kavo::commands
