#include "app/desktop_host.h"

#include <malloc.h>

namespace kavo::app {

Result<std::filesystem::path> DesktopHost::app_data_folder() { return app_->app_data_folder(); }

windowing::Window* DesktopHost::find_window(std::string_view label) { return app_->window(label); }

Result<> DesktopHost::emit_event(std::string_view event, std::string_view payload_json) {
    return app_->emit_event(std::string(event), std::string(payload_json));
}

Result<> DesktopHost::save_window_state() { return app_->window_state().save(); }

Result<bool> DesktopHost::restore_window_state() {
    windowing::Window* window = app_->window(desktop::kMainWindowLabel);
    if (!window) return Failure{desktop::kMainWindowMissing};
    return app_->window_state().restore(*window);
}

void DesktopHost::request_exit(int code) { app_->exit(code); }

bool DesktopHost::has_system_tray() { return app_->tray_available(); }

// The closest match of emptying the working set: hand freed heap pages back to the system.
void DesktopHost::trim_working_set() { malloc_trim(0); }

}  // namespace kavo::app
