// The desktop shell's commands, carried out by the desktop shell and dispatched by the table.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"

namespace kavo::commands {

struct DesktopSettingsUpdate {
    bool backgroundModeEnabled = true;
    bool shortcutEnabled = true;
    bool rememberWindowBounds = true;
    std::string shortcut;
};

struct WindowThemeRequest {
    std::string themeMode = "dark";
    std::optional<std::string> backgroundColor;
    std::optional<std::string> titleBarColor;
    std::optional<std::string> titleBarTextColor;
};

// Called on the thread that delivers the command. Settings are answered as the JSON text of
// DesktopSettings.
class DesktopCommands {
public:
    virtual ~DesktopCommands() = default;
    virtual Result<std::string> get_desktop_settings() = 0;
    virtual Result<std::string> update_desktop_settings(const DesktopSettingsUpdate& update) = 0;
    virtual Result<void> open_full_window() = 0;
    virtual Result<void> open_quick_window() = 0;
    virtual Result<void> sync_window_theme(const WindowThemeRequest& request) = 0;
    virtual Result<void> reset_window_layout() = 0;
    // Whether the desktop shows tray icons now; without one, closing the window quits.
    virtual Result<bool> has_system_tray() = 0;
};

}  // namespace kavo::commands
