// Matching the native window to the page's theme.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop_state.h"

namespace kavo::desktop {

// "#fa0", "ffaa00" or "#ffaa0080" as red, green, blue, alpha; the refusal's text otherwise.
Answer<Rgba> parse_hex_color(std::string_view text);

struct WindowThemeRequest {
    std::optional<std::string> themeMode;  // "light" or "dark"; absent means dark
    std::optional<std::string> backgroundColor;
    std::optional<std::string> titleBarColor;
    std::optional<std::string> titleBarTextColor;
};

Status sync_window_theme_command(DesktopApp& app, const WindowThemeRequest& request);

}  // namespace kavo::desktop
