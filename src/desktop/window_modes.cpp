#include "desktop/window_modes.h"

#include <cmath>

#include "desktop/settings_file.h"
#include "desktop/try_step.h"

namespace kavo::desktop {
namespace {

// A layout with the quick window's proportions, at least 90 % of its size.
bool looks_like_quick_window(const FullWindowLayoutSnapshot& layout) {
    const double width_ratio = static_cast<double>(layout.width) / kQuickSize.width;
    const double height_ratio = static_cast<double>(layout.height) / kQuickSize.height;
    return width_ratio >= 0.9 && height_ratio >= 0.9 &&
           std::abs(width_ratio - height_ratio) <= 0.03;
}

Result<> store_live_layout(DesktopApp& app, const FullWindowLayoutSnapshot& layout) {
    if (!app.desktop_state().live_full_window_layout.replace(layout))
        return Failure{kLayoutLockFailed};
    return {};
}

void set_tracking(DesktopApp& app, bool on) {
    app.desktop_state().window_bounds_tracking->store(on);
}

// Steps 1 to 3 of the full layout: a pending restore, then the remembered layout. Answers
// whether the window is laid out.
Result<bool> apply_remembered_full_layout(DesktopApp& app, Window& window) {
    DesktopRuntimeState& state = app.desktop_state();
    if (state.pending_full_layout_restore.load()) {
        const auto live = state.live_full_window_layout.copy();
        if (!live) return Failure{kLayoutLockFailed};
        if (*live) {
            if (Result<> failed = apply_full_window_layout(window, **live); !failed)
                return Failure{failed.error()};
            state.pending_full_layout_restore.store(false);
            return true;
        }
        state.pending_full_layout_restore.store(false);
    }
    if (!remember_window_bounds_enabled(app)) {
        if (Result<> failed = apply_default_window_size(window, WindowMode::full); !failed)
            return Failure{failed.error()};
        return true;
    }
    const auto live = state.live_full_window_layout.copy();
    if (!live) return Failure{kLayoutLockFailed};
    if (*live) {
        if (Result<> failed = apply_full_window_layout(window, **live); !failed)
            return Failure{failed.error()};
        return true;
    }
    return false;
}

Result<> apply_full_layout(DesktopApp& app, Window& window) {
    const auto remembered = apply_remembered_full_layout(app, window);
    if (!remembered) return Failure{remembered.error()};
    if (remembered.value()) return {};

    const std::optional<WindowMode> last_mode = load_desktop_settings(app).lastWindowMode;
    if (last_mode == WindowMode::quick) return apply_default_window_size(window, WindowMode::full);
    KAVO_TRY(window.set_min_size(kFullMinSize));
    const Result<bool> restored = app.restore_window_state();
    // A file that cannot be read is the user's to mend: it is left as it is, and said.
    if (!restored) log_desktop_action_failure("restore the window state", restored.error());
    if (!restored || !restored.value()) return apply_default_window_size(window, WindowMode::full);
    const auto layout = read_full_window_layout(window);
    if (!layout) return Failure{layout.error()};
    const auto& read = layout.value();
    if (!last_mode && !read.maximized && looks_like_quick_window(read))
        return apply_default_window_size(window, WindowMode::full);
    return store_live_layout(app, read);
}

// Saves the window state through the service with tracking on, then recomputes tracking.
Result<> save_tracked_window_state(DesktopApp& app) {
    set_tracking(app, true);
    KAVO_TRY(app.save_window_state());
    sync_window_state_tracking(app);
    return {};
}

}  // namespace

Result<> emit_window_mode(DesktopApp& app, WindowMode mode) {
    return app.emit_event(kWindowModeEvent,
                          std::string("{\"mode\":\"") + window_mode_text(mode) + "\"}");
}

Result<> open_window_in_mode(DesktopApp& app, WindowMode mode) {
    Window* window = app.find_window(kMainWindowLabel);
    if (window == nullptr) return Failure{kMainWindowMissing};
    const auto visible = window->is_visible();
    if (!visible) return Failure{visible.error()};
    const auto minimized = window->is_minimized();
    if (!minimized) return Failure{minimized.error()};
    const bool was_visible = visible.value(), was_minimized = minimized.value();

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

Result<> apply_window_layout(DesktopApp& app, Window& window, WindowMode mode) {
    if (mode == WindowMode::quick) return apply_default_window_size(window, WindowMode::quick);
    return apply_full_layout(app, window);
}

Result<> apply_default_window_size(Window& window, WindowMode mode) {
    const bool quick = mode == WindowMode::quick;
    KAVO_TRY(window.set_min_size(quick ? kQuickMinSize : kFullMinSize));
    const auto maximized = window.is_maximized();
    if (!maximized) return Failure{maximized.error()};
    if (maximized.value()) KAVO_TRY(window.unmaximize());
    KAVO_TRY(window.set_size(quick ? kQuickSize : kFullSize));
    return window.center();
}

Result<> apply_full_window_layout(Window& window, const FullWindowLayoutSnapshot& snapshot) {
    KAVO_TRY(window.set_min_size(kFullMinSize));
    const auto maximized = window.is_maximized();
    if (!maximized) return Failure{maximized.error()};
    if (maximized.value()) KAVO_TRY(window.unmaximize());
    KAVO_TRY(windowing::place_window(window, PhysicalPosition{snapshot.x, snapshot.y},
                                     PhysicalSize{snapshot.width, snapshot.height}));
    if (snapshot.maximized) KAVO_TRY(window.maximize());
    return {};
}

Result<FullWindowLayoutSnapshot> read_full_window_layout(Window& window) {
    const auto position = window.outer_position();
    if (!position) return Failure{position.error()};
    const auto size = window.inner_size();
    if (!size) return Failure{size.error()};
    const auto maximized = window.is_maximized();
    if (!maximized) return Failure{maximized.error()};
    const auto& p = position.value();
    const auto& s = size.value();
    return FullWindowLayoutSnapshot{p.x, p.y, s.width, s.height, maximized.value()};
}

Result<> capture_full_window_layout(DesktopApp& app, Window& window) {
    const auto layout = read_full_window_layout(window);
    if (!layout) return Failure{layout.error()};
    return store_live_layout(app, layout.value());
}

void sync_window_state_tracking(DesktopApp& app) {
    set_tracking(
        app, remember_window_bounds_enabled(app) && current_window_mode(app) != WindowMode::quick);
}

Result<> persist_desktop_layout(DesktopApp& app) {
    if (current_window_mode(app) == WindowMode::quick) {
        set_tracking(app, false);
        return persist_desktop_state(app);
    }
    if (!remember_window_bounds_enabled(app)) return persist_desktop_state(app);
    Window* window = app.find_window(kMainWindowLabel);
    if (window == nullptr) return Failure{kMainWindowMissing};
    KAVO_TRY(capture_full_window_layout(app, *window));
    KAVO_TRY(save_tracked_window_state(app));
    return persist_desktop_state(app);
}

Result<> open_full_window_command(DesktopApp& app) {
    return open_window_in_mode(app, WindowMode::full);
}

Result<> open_quick_window_command(DesktopApp& app) {
    return open_window_in_mode(app, WindowMode::quick);
}

Result<> reset_window_layout_command(DesktopApp& app) {
    if (current_window_mode(app) == WindowMode::quick) return persist_desktop_state(app);
    Window* window = app.find_window(kMainWindowLabel);
    if (window == nullptr) return Failure{kMainWindowMissing};
    KAVO_TRY(apply_default_window_size(*window, WindowMode::full));
    KAVO_TRY(capture_full_window_layout(app, *window));
    if (remember_window_bounds_enabled(app)) KAVO_TRY(save_tracked_window_state(app));
    return persist_desktop_state(app);
}

}  // namespace kavo::desktop
