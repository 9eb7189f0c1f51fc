// Standard base64 (A-Z, a-z, 0-9, "+", "/", "=" padding, no line breaks), for data URLs.
#pragma once

#include <string>
#include <string_view>

namespace kavo {

// Appends the encoding of `bytes` to `out`.
void base64_append(std::string& out, std::string_view bytes);

}  // namespace kavo
