// The global shortcut that toggles the quick window, and the settings update that changes it.
#pragma once

#include "desktop_commands.h"
#include "desktop_state.h"
#include "shortcut_text.h"

namespace kavo::desktop {

// Registers (or, when turned off, unregisters) the settings' shortcut; the canonical text.
Answer<std::string> register_global_shortcut(DesktopApp& app, const DesktopSettings& settings);

void handle_quick_window_shortcut(const std::string& registered_text, DesktopApp& app,
                                  const Shortcut& shortcut, GlobalHotkeys::KeyState state);

using commands::DesktopSettingsUpdate;  // the command's arguments, absent flags already true

// The stored settings as a compact JSON object, or the failure.
Answer<std::string> update_desktop_settings(DesktopApp& app, const DesktopSettingsUpdate& update);

}  // namespace kavo::desktop
