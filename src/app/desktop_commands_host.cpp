#include "app/desktop_commands_host.h"

#include "desktop/desktop_state.h"
#include "desktop/settings_update.h"
#include "desktop/title_theme.h"
#include "desktop/window_modes.h"

namespace kavo::app {

Result<std::string> DesktopCommandsHost::get_desktop_settings() {
    return desktop::get_desktop_settings(app_);
}

Result<std::string> DesktopCommandsHost::update_desktop_settings(
    const commands::DesktopSettingsUpdate& update) {
    return desktop::update_desktop_settings(app_, update);
}

Result<void> DesktopCommandsHost::open_full_window() {
    return desktop::open_full_window_command(app_);
}

Result<void> DesktopCommandsHost::open_quick_window() {
    return desktop::open_quick_window_command(app_);
}

Result<void> DesktopCommandsHost::sync_window_theme(const commands::WindowThemeRequest& request) {
    return desktop::sync_window_theme_command(app_, request);
}

Result<void> DesktopCommandsHost::reset_window_layout() {
    return desktop::reset_window_layout_command(app_);
}

// The page channel delivers commands on the main thread, where the toolkit's tray query belongs.
Result<bool> DesktopCommandsHost::has_system_tray() { return app_.has_system_tray(); }

}  // namespace kavo::app
