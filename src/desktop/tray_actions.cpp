#include "desktop/tray_actions.h"

#include "desktop/try_step.h"
#include "desktop/window_modes.h"

namespace kavo::desktop {
namespace {

struct Visibility {
    bool visible = false;
    bool minimized = false;
};

Result<Visibility> visibility_of(Window& window) {
    const auto visible = window.is_visible();
    if (!visible) return Failure{visible.error()};
    const auto minimized = window.is_minimized();
    if (!minimized) return Failure{minimized.error()};
    return Visibility{visible.value(), minimized.value()};
}

void log_failure(std::string_view context, const Result<>& done) {
    if (!done) log_desktop_action_failure(context, done.error());
}

// Shows the window again in the mode it is in, laid out afresh.
Result<> show_in_current_mode(DesktopApp& app) {
    Window* window = app.find_window(kMainWindowLabel);
    if (window == nullptr) return Failure{kMainWindowMissing};
    KAVO_TRY(apply_window_layout(app, *window, current_window_mode(app)));
    const auto minimized = window->is_minimized();
    if (!minimized) return Failure{minimized.error()};
    if (minimized.value()) KAVO_TRY(window->unminimize());
    KAVO_TRY(window->set_always_on_top(false));
    KAVO_TRY(window->show());
    return window->set_focus();
}

}  // namespace

Result<> hide_app(DesktopApp& app) {
    Window* window = app.find_window(kMainWindowLabel);
    if (window == nullptr) return Failure{kMainWindowMissing};
    KAVO_TRY(persist_desktop_layout(app));
    if (current_window_mode(app) == WindowMode::full)
        app.desktop_state().pending_full_layout_restore.store(false);
    KAVO_TRY(window->hide());
    app.trim_working_set();
    return {};
}

Result<> toggle_app_visibility(DesktopApp& app) {
    Window* window = app.find_window(kMainWindowLabel);
    if (window == nullptr) return Failure{kMainWindowMissing};
    const auto seen = visibility_of(*window);
    if (!seen) return Failure{seen.error()};
    const Visibility& v = seen.value();
    if (v.visible && !v.minimized) return hide_app(app);
    return show_in_current_mode(app);
}

Result<> toggle_quick_window(DesktopApp& app) {
    Window* window = app.find_window(kMainWindowLabel);
    if (window == nullptr) return Failure{kMainWindowMissing};
    const auto seen = visibility_of(*window);
    if (!seen) return Failure{seen.error()};
    const Visibility& v = seen.value();
    if (v.visible && !v.minimized && current_window_mode(app) == WindowMode::quick)
        return hide_app(app);
    return open_window_in_mode(app, WindowMode::quick);
}

void quit_application(DesktopApp& app) {
    log_failure("persist the desktop window layout before quitting", persist_desktop_layout(app));
    app.desktop_state().quit_requested.store(true);
    app.request_exit(0);
}

void handle_tray_event(DesktopApp& app, const TrayEvent& event) {
    if (event.kind != TrayEvent::Kind::click || event.button != TrayEvent::Button::left ||
        event.state != TrayEvent::ButtonState::up)
        return;
    log_failure("toggle the app from the tray icon", toggle_app_visibility(app));
}

void handle_tray_menu_event(DesktopApp& app, std::string_view item_id) {
    if (item_id == "open-quick-window")
        log_failure("open the quick window from the tray",
                    open_window_in_mode(app, WindowMode::quick));
    else if (item_id == "open-full-window")
        log_failure("open the app from the tray", open_window_in_mode(app, WindowMode::full));
    else if (item_id == "hide-window")
        log_failure("hide the app from the tray", hide_app(app));
    else if (item_id == "quit-app")
        quit_application(app);
}

void on_main_window_event(DesktopApp& app, const CloseRequest& request) {
    if (request.label != kMainWindowLabel) return;
    DesktopRuntimeState& state = app.desktop_state();
    bool background = false;
    if (!state.quit_requested.load() && app.has_system_tray()) {
        const auto settings = state.current_settings.copy();
        background = settings && settings->backgroundModeEnabled;  // poisoned counts as off
    }
    if (background) {
        request.prevent_close();
        log_failure("hide the app instead of closing", hide_app(app));
        return;
    }
    log_failure("persist the desktop window layout before closing", persist_desktop_layout(app));
}

void focus_existing_instance(DesktopApp& app) {
    log_failure("focus the existing app instance", open_window_in_mode(app, WindowMode::full));
}

}  // namespace kavo::desktop
