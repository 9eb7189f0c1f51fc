// What the desktop shell needs of the application and its one window. The framework implements
// these interfaces over Qt; tests implement them with fakes. Every operation that can fail
// answers the failure's display text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "framework/window.h"

namespace kavo::desktop {

struct DesktopRuntimeState;
struct Shortcut;

// Window geometry and colours are the framework's own types.
using framework::LogicalSize;
using framework::PhysicalPosition;
using framework::PhysicalSize;
using framework::Rgba;
enum class WindowTheme { light, dark };

class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;
    virtual Result<bool> is_visible() = 0;
    virtual Result<bool> is_minimized() = 0;
    virtual Result<bool> is_maximized() = 0;
    virtual Result<PhysicalPosition> outer_position() = 0;
    virtual Result<PhysicalSize> inner_size() = 0;
    virtual Result<> set_min_size(LogicalSize size) = 0;
    virtual Result<> set_size(LogicalSize size) = 0;
    virtual Result<> set_size(PhysicalSize size) = 0;
    virtual Result<> set_position(PhysicalPosition position) = 0;
    virtual Result<bool> is_on_screen(PhysicalPosition position) = 0;
    virtual Result<> center() = 0;
    virtual Result<> maximize() = 0;
    virtual Result<> unmaximize() = 0;
    virtual Result<> unminimize() = 0;
    virtual Result<> show() = 0;
    virtual Result<> hide() = 0;
    virtual Result<> set_always_on_top(bool on_top) = 0;
    virtual Result<> set_focus() = 0;
    virtual Result<> set_theme(WindowTheme theme) = 0;
    virtual Result<> set_background_color(Rgba color) = 0;
    // Sets the title bar's and title text's colours where the platform draws them for us;
    // false when it cannot (the colours are then skipped).
    virtual bool set_title_bar_colors(std::optional<Rgba> caption, std::optional<Rgba> text) = 0;
};

// The system-wide hotkey service. Handlers run on the main thread.
class GlobalHotkeys {
public:
    enum class KeyState { pressed, released };
    using Handler = std::function<void(const Shortcut&, KeyState)>;
    virtual ~GlobalHotkeys() = default;
    virtual bool is_registered(const Shortcut& shortcut) = 0;
    virtual Result<> register_shortcut(const Shortcut& shortcut, Handler handler) = 0;
    virtual Result<> unregister_shortcut(const Shortcut& shortcut) = 0;
};

class DesktopApp {
public:
    virtual ~DesktopApp() = default;
    virtual DesktopRuntimeState& desktop_state() = 0;
    // The application's data folder, or the display text of the resolver's error.
    virtual Result<std::filesystem::path> app_data_folder() = 0;

    // The window with this label, or null.
    virtual DesktopWindow* find_window(std::string_view label) = 0;
    virtual Result<> emit_event(std::string_view event, std::string_view payload_json) = 0;
    // The window-state service: size, position and maximized state of the window "main".
    virtual Result<> save_window_state() = 0;
    virtual Result<> restore_window_state() = 0;
    virtual GlobalHotkeys& global_hotkeys() = 0;
    // Whether the desktop shows tray icons now: without one a hidden window could not come back.
    virtual bool has_system_tray() = 0;
    // Ends the event loop; the process exits with the code.
    virtual void request_exit(int code) = 0;
    // Gives memory back to the system after the window was hidden; best effort.
    virtual void trim_working_set() = 0;
};

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kMainWindowMissing = "Main window is not available";

}  // namespace kavo::desktop
