// Matching the native window to the page's theme.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/desktop_commands.h"
#include "desktop/desktop_state.h"

namespace kavo::desktop {

// "#fa0", "ffaa00" or "#ffaa0080" as red, green, blue, alpha; the refusal's text otherwise.
Result<Rgba> parse_hex_color(std::string_view text);

using commands::WindowThemeRequest;  // the command's arguments; an absent theme mode is "dark"

Result<> sync_window_theme_command(DesktopApp& app, const WindowThemeRequest& request);

}  // namespace kavo::desktop
