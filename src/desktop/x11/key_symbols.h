// X11 keysyms of the key code names a shortcut may use.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kavo::desktop::x11 {

// The keysym of a UI Events code name (KeyS, Digit1, F5, Space, ...), or none.
std::optional<uint32_t> keysym_of_code(std::string_view code);

}  // namespace kavo::desktop::x11
