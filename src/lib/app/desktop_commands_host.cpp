#include "desktop_commands_host.h"

#include "desktop/desktop_state.h"
#include "desktop/global_shortcut.h"
#include "desktop/title_theme.h"
#include "desktop/window_modes.h"

namespace kavo::app {

namespace {

commands::Result<void> done_of(const desktop::Status& status) {
    if (status) return commands::Failure{*status};
    return {};
}

commands::Result<std::string> text_of(desktop::Answer<std::string> answer) {
    if (auto* failure = desktop::failure_of(answer)) return commands::Failure{failure->message};
    return std::get<std::string>(std::move(answer));
}

}  // namespace

commands::Result<std::string> DesktopCommandsHost::get_desktop_settings() {
    return text_of(desktop::get_desktop_settings(app_));
}

commands::Result<std::string> DesktopCommandsHost::update_desktop_settings(
    const commands::DesktopSettingsUpdate& update) {
    return text_of(desktop::update_desktop_settings(app_, update));
}

commands::Result<void> DesktopCommandsHost::open_full_window() {
    return done_of(desktop::open_full_window_command(app_));
}

commands::Result<void> DesktopCommandsHost::open_quick_window() {
    return done_of(desktop::open_quick_window_command(app_));
}

commands::Result<void> DesktopCommandsHost::sync_window_theme(
    const commands::WindowThemeRequest& request) {
    return done_of(desktop::sync_window_theme_command(app_, request));
}

commands::Result<void> DesktopCommandsHost::reset_window_layout() {
    return done_of(desktop::reset_window_layout_command(app_));
}

}  // namespace kavo::app
