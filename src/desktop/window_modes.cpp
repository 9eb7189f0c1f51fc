#include "window_modes.h"

#include <cmath>

#include "settings_file.h"
#include "try_step.h"

namespace kavo::desktop {
namespace {

// A layout with the quick window's proportions, at least 90 % of its size.
bool looks_like_quick_window(const FullWindowLayoutSnapshot& layout) {
    const double width_ratio = static_cast<double>(layout.width) / kQuickSize.width;
    const double height_ratio = static_cast<double>(layout.height) / kQuickSize.height;
    return width_ratio >= 0.9 && height_ratio >= 0.9 &&
           std::abs(width_ratio - height_ratio) <= 0.03;
}

Status store_live_layout(DesktopApp& app, const FullWindowLayoutSnapshot& layout) {
    if (!app.desktop_state().live_full_window_layout.replace(layout)) return kLayoutLockFailed;
    return std::nullopt;
}

void set_tracking(DesktopApp& app, bool on) {
    app.desktop_state().window_bounds_tracking->store(on);
}

// Steps 1 to 3 of the full layout: a pending restore, then the remembered layout. Answers
// whether the window is laid out.
Answer<bool> apply_remembered_full_layout(DesktopApp& app, DesktopWindow& window) {
    DesktopRuntimeState& state = app.desktop_state();
    if (state.pending_full_layout_restore.load()) {
        const auto live = state.live_full_window_layout.copy();
        if (!live) return Failure{kLayoutLockFailed};
        if (*live) {
            if (Status failed = apply_full_window_layout(window, **live)) return Failure{*failed};
            state.pending_full_layout_restore.store(false);
            return true;
        }
        state.pending_full_layout_restore.store(false);
    }
    if (!remember_window_bounds_enabled(app)) {
        if (Status failed = apply_default_window_size(window, WindowMode::full))
            return Failure{*failed};
        return true;
    }
    const auto live = state.live_full_window_layout.copy();
    if (!live) return Failure{kLayoutLockFailed};
    if (*live) {
        if (Status failed = apply_full_window_layout(window, **live)) return Failure{*failed};
        return true;
    }
    return false;
}

Status apply_full_layout(DesktopApp& app, DesktopWindow& window) {
    const auto remembered = apply_remembered_full_layout(app, window);
    if (const Failure* failed = failure_of(remembered)) return failed->message;
    if (std::get<bool>(remembered)) return std::nullopt;

    const std::optional<WindowMode> last_mode = load_desktop_settings(app).lastWindowMode;
    if (last_mode == WindowMode::quick) return apply_default_window_size(window, WindowMode::full);
    KAVO_TRY(window.set_min_size(kFullMinSize));
    if (app.restore_window_state()) return apply_default_window_size(window, WindowMode::full);
    const auto layout = read_full_window_layout(window);
    if (const Failure* failed = failure_of(layout)) return failed->message;
    const auto& read = std::get<FullWindowLayoutSnapshot>(layout);
    if (!last_mode && !read.maximized && looks_like_quick_window(read))
        return apply_default_window_size(window, WindowMode::full);
    return store_live_layout(app, read);
}

// Saves the window state through the service with tracking on, then recomputes tracking.
Status save_tracked_window_state(DesktopApp& app) {
    set_tracking(app, true);
    KAVO_TRY(app.save_window_state());
    sync_window_state_tracking(app);
    return std::nullopt;
}

}  // namespace

Status emit_window_mode(DesktopApp& app, WindowMode mode) {
    return app.emit_event(kWindowModeEvent,
                          std::string("{\"mode\":\"") + window_mode_text(mode) + "\"}");
}

Status open_window_in_mode(DesktopApp& app, WindowMode mode) {
    DesktopWindow* window = app.find_window(kMainWindowLabel);
    if (window == nullptr) return kMainWindowMissing;
    const auto visible = window->is_visible();
    if (const Failure* failed = failure_of(visible)) return failed->message;
    const auto minimized = window->is_minimized();
    if (const Failure* failed = failure_of(minimized)) return failed->message;
    const bool was_visible = std::get<bool>(visible), was_minimized = std::get<bool>(minimized);

    const WindowMode current = current_window_mode(app);
    if (mode == WindowMode::quick && current != WindowMode::quick) {
        KAVO_TRY(capture_full_window_layout(app, *window));
        app.desktop_state().pending_full_layout_restore.store(true);
        KAVO_TRY(persist_desktop_layout(app));
    }
    if (mode == WindowMode::quick) {
        KAVO_TRY(set_window_mode(app, WindowMode::quick));
        sync_window_state_tracking(app);
    } else {
        set_tracking(app, false);
        KAVO_TRY(set_window_mode(app, WindowMode::full));
    }
    if (was_visible && !was_minimized) KAVO_TRY(window->hide());
    if (was_minimized) KAVO_TRY(window->unminimize());
    KAVO_TRY(emit_window_mode(app, mode));
    KAVO_TRY(apply_window_layout(app, *window, mode));
    KAVO_TRY(window->set_always_on_top(false));
    KAVO_TRY(window->show());
    if (was_minimized) KAVO_TRY(apply_window_layout(app, *window, mode));
    sync_window_state_tracking(app);
    return window->set_focus();
}

Status apply_window_layout(DesktopApp& app, DesktopWindow& window, WindowMode mode) {
    if (mode == WindowMode::quick) return apply_default_window_size(window, WindowMode::quick);
    return apply_full_layout(app, window);
}

Status apply_default_window_size(DesktopWindow& window, WindowMode mode) {
    const bool quick = mode == WindowMode::quick;
    KAVO_TRY(window.set_min_size(quick ? kQuickMinSize : kFullMinSize));
    const auto maximized = window.is_maximized();
    if (const Failure* failed = failure_of(maximized)) return failed->message;
    if (std::get<bool>(maximized)) KAVO_TRY(window.unmaximize());
    KAVO_TRY(window.set_size(quick ? kQuickSize : kFullSize));
    return window.center();
}

Status apply_full_window_layout(DesktopWindow& window, const FullWindowLayoutSnapshot& snapshot) {
    KAVO_TRY(window.set_min_size(kFullMinSize));
    const auto maximized = window.is_maximized();
    if (const Failure* failed = failure_of(maximized)) return failed->message;
    if (std::get<bool>(maximized)) KAVO_TRY(window.unmaximize());
    KAVO_TRY(window.set_size(PhysicalSize{snapshot.width, snapshot.height}));
    // A position remembered on a screen that is gone would put the window out of reach.
    const PhysicalPosition position{snapshot.x, snapshot.y};
    const auto on_screen = window.is_on_screen(position);
    if (const Failure* failed = failure_of(on_screen)) return failed->message;
    KAVO_TRY(std::get<bool>(on_screen) ? window.set_position(position) : window.center());
    if (snapshot.maximized) KAVO_TRY(window.maximize());
    return std::nullopt;
}

Answer<FullWindowLayoutSnapshot> read_full_window_layout(DesktopWindow& window) {
    const auto position = window.outer_position();
    if (const Failure* failed = failure_of(position)) return *failed;
    const auto size = window.inner_size();
    if (const Failure* failed = failure_of(size)) return *failed;
    const auto maximized = window.is_maximized();
    if (const Failure* failed = failure_of(maximized)) return *failed;
    const auto& p = std::get<PhysicalPosition>(position);
    const auto& s = std::get<PhysicalSize>(size);
    return FullWindowLayoutSnapshot{p.x, p.y, s.width, s.height, std::get<bool>(maximized)};
}

Status capture_full_window_layout(DesktopApp& app, DesktopWindow& window) {
    const auto layout = read_full_window_layout(window);
    if (const Failure* failed = failure_of(layout)) return failed->message;
    return store_live_layout(app, std::get<FullWindowLayoutSnapshot>(layout));
}

void sync_window_state_tracking(DesktopApp& app) {
    set_tracking(
        app, remember_window_bounds_enabled(app) && current_window_mode(app) != WindowMode::quick);
}

Status persist_desktop_layout(DesktopApp& app) {
    if (current_window_mode(app) == WindowMode::quick) {
        set_tracking(app, false);
        return persist_desktop_state(app);
    }
    if (!remember_window_bounds_enabled(app)) return persist_desktop_state(app);
    DesktopWindow* window = app.find_window(kMainWindowLabel);
    if (window == nullptr) return kMainWindowMissing;
    KAVO_TRY(capture_full_window_layout(app, *window));
    KAVO_TRY(save_tracked_window_state(app));
    return persist_desktop_state(app);
}

Status open_full_window_command(DesktopApp& app) {
    return open_window_in_mode(app, WindowMode::full);
}

Status open_quick_window_command(DesktopApp& app) {
    return open_window_in_mode(app, WindowMode::quick);
}

Status reset_window_layout_command(DesktopApp& app) {
    if (current_window_mode(app) == WindowMode::quick) return persist_desktop_state(app);
    DesktopWindow* window = app.find_window(kMainWindowLabel);
    if (window == nullptr) return kMainWindowMissing;
    KAVO_TRY(apply_default_window_size(*window, WindowMode::full));
    KAVO_TRY(capture_full_window_layout(app, *window));
    if (remember_window_bounds_enabled(app)) KAVO_TRY(save_tracked_window_state(app));
    return persist_desktop_state(app);
}

}  // namespace kavo::desktop
