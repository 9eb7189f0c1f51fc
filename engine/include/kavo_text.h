// The engine's text conversions and white-space set, for the layers above the engine as well.
#pragma once

#include <string>
#include <string_view>

namespace kavo {

// UTF-8 to UTF-16 and back; malformed input and unpaired surrogates become U+FFFD.
std::u16string utf8_to_wide(std::string_view utf8);
std::string wide_to_utf8(std::u16string_view wide);

// The engine's white space, independent of the process locale.
bool is_white_space(char16_t unit);

}  // namespace kavo
