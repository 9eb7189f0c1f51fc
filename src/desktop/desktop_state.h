// DesktopRuntimeState: the desktop shell's managed state. Each field has its own lock or is
// atomic, and no operation holds two of these locks at once.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "desktop/desktop_app.h"
#include "desktop/desktop_settings.h"

namespace kavo::desktop {

// A value behind its own mutex. A holder that fails (throws) while changing it poisons it:
// afterwards every access reports failure, as the value may be half-changed.
template <typename T>
class Guarded {
public:
    explicit Guarded(T value = T{}) : value_(std::move(value)) {}

    std::optional<T> copy() const {
        std::lock_guard<std::mutex> hold(mutex_);
        if (poisoned_) return std::nullopt;
        return value_;
    }
    bool replace(T value) {
        return update([&](T& current) { current = std::move(value); });
    }
    template <typename Change>
    bool update(Change&& change) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (poisoned_) return false;
        try {
            change(value_);
        } catch (...) {
            poisoned_ = true;
            throw;
        }
        return true;
    }

private:
    mutable std::mutex mutex_;
    bool poisoned_ = false;
    T value_;
};

struct DesktopRuntimeState {
    // Shared with the window-state filter: one flag for the whole process.
    std::shared_ptr<std::atomic<bool>> window_bounds_tracking;
    Guarded<DesktopSettings> current_settings;
    Guarded<std::optional<FullWindowLayoutSnapshot>> live_full_window_layout;
    Guarded<std::optional<std::string>> active_shortcut;
    Guarded<WindowMode> current_mode{WindowMode::full};
    std::atomic<bool> pending_full_layout_restore{false};
    std::atomic<bool> quit_requested{false};
};

// The process's one window-bounds tracking flag, created holding true on first use.
std::shared_ptr<std::atomic<bool>> window_bounds_tracking_flag();

std::unique_ptr<DesktopRuntimeState> default_desktop_state();

inline constexpr const char* kSettingsLockFailed = "Failed to lock desktop settings";
inline constexpr const char* kLayoutLockFailed = "Failed to lock the live full window layout";
inline constexpr const char* kShortcutLockFailed = "Failed to lock the active shortcut";
inline constexpr const char* kModeLockFailed = "Failed to lock the window mode";

Result<> store_desktop_settings(DesktopApp& app, DesktopSettings settings);
Result<DesktopSettings> read_desktop_settings(DesktopApp& app);
bool remember_window_bounds_enabled(DesktopApp& app);  // true when the lock is poisoned
WindowMode current_window_mode(DesktopApp& app);       // full when the lock is poisoned
Result<> set_window_mode(DesktopApp& app, WindowMode mode);

// "KavoSearch desktop action failed while trying to {context}: {error}" on standard error.
void log_desktop_action_failure(std::string_view context, std::string_view error);

// The get_desktop_settings command: the settings as a compact JSON object.
Result<std::string> get_desktop_settings(DesktopApp& app);

}  // namespace kavo::desktop
