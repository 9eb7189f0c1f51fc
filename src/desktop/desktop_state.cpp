#include "desktop/desktop_state.h"

#include <cstdio>

namespace kavo::desktop {

std::shared_ptr<std::atomic<bool>> window_bounds_tracking_flag() {
    static const std::shared_ptr<std::atomic<bool>> flag =
        std::make_shared<std::atomic<bool>>(true);
    return flag;
}

std::unique_ptr<DesktopRuntimeState> default_desktop_state() {
    auto state = std::make_unique<DesktopRuntimeState>();
    state->window_bounds_tracking = window_bounds_tracking_flag();
    return state;
}

Result<> store_desktop_settings(DesktopApp& app, DesktopSettings settings) {
    if (!app.desktop_state().current_settings.replace(std::move(settings)))
        return Failure{kSettingsLockFailed};
    return {};
}

Result<DesktopSettings> read_desktop_settings(DesktopApp& app) {
    if (auto settings = app.desktop_state().current_settings.copy()) return *settings;
    return Failure{kSettingsLockFailed};
}

bool remember_window_bounds_enabled(DesktopApp& app) {
    const auto settings = app.desktop_state().current_settings.copy();
    return !settings || settings->rememberWindowBounds;
}

WindowMode current_window_mode(DesktopApp& app) {
    return app.desktop_state().current_mode.copy().value_or(WindowMode::full);
}

Result<> set_window_mode(DesktopApp& app, WindowMode mode) {
    if (!app.desktop_state().current_mode.replace(mode)) return Failure{kModeLockFailed};
    return {};
}

void log_desktop_action_failure(std::string_view context, std::string_view error) {
    // Without a standard error (no console) the write fails, which is ignored.
    std::fprintf(stderr, "KavoSearch desktop action failed while trying to %.*s: %.*s\n",
                 static_cast<int>(context.size()), context.data(), static_cast<int>(error.size()),
                 error.data());
    std::fflush(stderr);
}

Result<std::string> get_desktop_settings(DesktopApp& app) {
    auto settings = read_desktop_settings(app);
    if (!settings) return Failure{settings.error()};
    return desktop_settings_json(settings.value());
}

}  // namespace kavo::desktop
