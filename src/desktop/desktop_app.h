// What the desktop shell needs of the application and its one window. Start-up implements
// these interfaces over the framework; tests implement them with fakes. Every operation that can
// fail answers the failure's display text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "windowing/window.h"

namespace kavo::desktop {

struct DesktopRuntimeState;
struct Shortcut;

// The window and its geometry and colours are the plain windowing types.
using windowing::LogicalSize;
using windowing::PhysicalPosition;
using windowing::PhysicalSize;
using windowing::Rgba;
using windowing::Window;
using windowing::WindowTheme;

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
    virtual Window* find_window(std::string_view label) = 0;
    virtual Result<> emit_event(std::string_view event, std::string_view payload_json) = 0;
    // The window-state service: size, position and maximized state of the window "main".
    virtual Result<> save_window_state() = 0;
    // False when nothing is saved for the window; an error when its file cannot be read.
    virtual Result<bool> restore_window_state() = 0;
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
