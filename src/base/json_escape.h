// JSON string escaping, for answers and events written as JSON text.
#pragma once

#include <string>
#include <string_view>

namespace kavo {

// The text as one compact JSON string, quotes included; invalid UTF-8 is written as U+FFFD.
std::string json_string(std::string_view text);

}  // namespace kavo
