// What the tray icon, its menu, closing the window, quitting, the shortcut and a second launch do.
// No caller waits for these actions: the handlers log their failures and go on.
#pragma once

#include <functional>
#include <string_view>

#include "desktop/desktop_state.h"
#include "windowing/tray.h"

namespace kavo::desktop {

inline constexpr const char* kTrayId = "kavo-search-tray";

struct TrayMenuItem {
    const char* id;
    const char* label;
};
inline constexpr TrayMenuItem kTrayMenu[] = {
    {"open-quick-window", "Open Quick Window"},
    {"open-full-window", "Open Main App"},
    {"hide-window", "Hide"},
    {"quit-app", "Quit"},
};

using windowing::TrayEvent;

// A close request of a window: `prevent_close` keeps the window open.
struct CloseRequest {
    std::string_view label;
    std::function<void()> prevent_close;
};

void handle_tray_event(DesktopApp& app, const TrayEvent& event);
void handle_tray_menu_event(DesktopApp& app, std::string_view item_id);
void on_main_window_event(DesktopApp& app, const CloseRequest& request);
void focus_existing_instance(DesktopApp& app);

Result<> toggle_quick_window(DesktopApp& app);
Result<> toggle_app_visibility(DesktopApp& app);
Result<> hide_app(DesktopApp& app);
void quit_application(DesktopApp& app);

}  // namespace kavo::desktop
