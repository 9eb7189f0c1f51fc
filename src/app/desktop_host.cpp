#include "app/desktop_host.h"

#include <malloc.h>

namespace kavo::app {

namespace {

// One framework window as the desktop shell sees it.
class HostWindow final : public desktop::DesktopWindow {
public:
    explicit HostWindow(framework::Window& window) : window_(window) {}

    Result<bool> is_visible() override { return window_.is_visible(); }
    Result<bool> is_minimized() override { return window_.is_minimized(); }
    Result<bool> is_maximized() override { return window_.is_maximized(); }
    Result<desktop::PhysicalPosition> outer_position() override { return window_.outer_position(); }
    Result<desktop::PhysicalSize> inner_size() override { return window_.inner_size(); }
    Result<> set_min_size(desktop::LogicalSize s) override { return window_.set_min_size(s); }
    Result<> set_size(desktop::LogicalSize s) override { return window_.set_size(s); }
    Result<> set_size(desktop::PhysicalSize s) override { return window_.set_size(s); }
    Result<> set_position(desktop::PhysicalPosition p) override { return window_.set_position(p); }
    Result<> center() override { return window_.center(); }
    Result<bool> is_on_screen(desktop::PhysicalPosition p) override {
        return window_.is_on_screen(p);
    }
    Result<> maximize() override { return window_.maximize(); }
    Result<> unmaximize() override { return window_.unmaximize(); }
    Result<> unminimize() override { return window_.unminimize(); }
    Result<> show() override { return window_.show(); }
    Result<> hide() override { return window_.hide(); }
    Result<> set_always_on_top(bool on_top) override { return window_.set_always_on_top(on_top); }
    Result<> set_focus() override { return window_.set_focus(); }
    // The window manager draws the title bar here, in its own theme.
    Result<> set_theme(desktop::WindowTheme) override { return {}; }
    Result<> set_background_color(desktop::Rgba c) override {
        return window_.set_background_color(c);
    }
    bool set_title_bar_colors(std::optional<desktop::Rgba>, std::optional<desktop::Rgba>) override {
        return false;
    }

private:
    framework::Window& window_;
};

}  // namespace

Result<std::filesystem::path> DesktopHost::app_data_folder() { return app_->app_data_folder(); }

desktop::DesktopWindow* DesktopHost::find_window(std::string_view label) {
    framework::Window* window = app_->window(label);
    if (!window) return nullptr;
    std::lock_guard<std::mutex> hold(windows_lock_);
    auto& adapter = windows_[window];
    if (!adapter) adapter = std::make_unique<HostWindow>(*window);
    return adapter.get();
}

Result<> DesktopHost::emit_event(std::string_view event, std::string_view payload_json) {
    return app_->emit_event(std::string(event), std::string(payload_json));
}

Result<> DesktopHost::save_window_state() { return app_->window_state().save(); }

Result<> DesktopHost::restore_window_state() {
    framework::Window* window = app_->window(desktop::kMainWindowLabel);
    if (!window) return Failure{desktop::kMainWindowMissing};
    return app_->window_state().restore(*window);
}

void DesktopHost::request_exit(int code) { app_->exit(code); }

bool DesktopHost::has_system_tray() { return app_->tray_available(); }

// The closest match of emptying the working set: hand freed heap pages back to the system.
void DesktopHost::trim_working_set() { malloc_trim(0); }

}  // namespace kavo::app
