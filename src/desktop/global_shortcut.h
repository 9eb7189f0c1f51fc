// The global shortcut that toggles the quick window.
#pragma once

#include "desktop/desktop_state.h"
#include "desktop/shortcut_text.h"

namespace kavo::desktop {

// Registers (or, when turned off, unregisters) the settings' shortcut; the canonical text.
Result<std::string> register_global_shortcut(DesktopApp& app, const DesktopSettings& settings);

void handle_quick_window_shortcut(const std::string& registered_text, DesktopApp& app,
                                  const Shortcut& shortcut, GlobalHotkeys::KeyState state);

}  // namespace kavo::desktop
