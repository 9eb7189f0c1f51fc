// The desktop shell's view of the framework application: its state, its window "main", events,
// the window-state service, exit and the global hotkeys.
#pragma once

#include "desktop/desktop_app.h"
#include "framework/app.h"

namespace kavo::app {

class DesktopHost final : public desktop::DesktopApp {
public:
    DesktopHost(desktop::DesktopRuntimeState& state, desktop::GlobalHotkeys& hotkeys)
        : state_(state), hotkeys_(hotkeys) {}

    // The application, once built; nothing of the host is used before.
    void attach(framework::App& app) { app_ = &app; }
    framework::App& framework() { return *app_; }

    desktop::DesktopRuntimeState& desktop_state() override { return state_; }
    Result<std::filesystem::path> app_data_folder() override;
    windowing::Window* find_window(std::string_view label) override;
    Result<> emit_event(std::string_view event, std::string_view payload_json) override;
    Result<> save_window_state() override;
    Result<bool> restore_window_state() override;
    desktop::GlobalHotkeys& global_hotkeys() override { return hotkeys_; }
    bool has_system_tray() override;
    void request_exit(int code) override;
    void trim_working_set() override;

private:
    desktop::DesktopRuntimeState& state_;
    desktop::GlobalHotkeys& hotkeys_;
    framework::App* app_ = nullptr;
};

}  // namespace kavo::app
