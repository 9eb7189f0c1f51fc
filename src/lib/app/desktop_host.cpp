#include "desktop_host.h"

#include <malloc.h>

namespace kavo::app {

namespace {

desktop::Status status_of(const framework::Status& done) {
    if (done) return std::nullopt;
    return done.error();
}

template <typename T, typename U = T>
desktop::Answer<U> answer_of(framework::Result<T> result, U (*convert)(const T&)) {
    if (!result) return desktop::Failure{result.error()};
    return convert(result.value());
}

bool same(const bool& value) { return value; }
desktop::PhysicalPosition position(const framework::PhysicalPosition& p) { return {p.x, p.y}; }
desktop::PhysicalSize size(const framework::PhysicalSize& s) { return {s.width, s.height}; }

// One framework window as the desktop shell sees it.
class HostWindow final : public desktop::DesktopWindow {
public:
    explicit HostWindow(framework::Window& window) : window_(window) {}

    desktop::Answer<bool> is_visible() override { return answer_of(window_.is_visible(), same); }
    desktop::Answer<bool> is_minimized() override {
        return answer_of(window_.is_minimized(), same);
    }
    desktop::Answer<bool> is_maximized() override {
        return answer_of(window_.is_maximized(), same);
    }
    desktop::Answer<desktop::PhysicalPosition> outer_position() override {
        return answer_of(window_.outer_position(), position);
    }
    desktop::Answer<desktop::PhysicalSize> inner_size() override {
        return answer_of(window_.inner_size(), size);
    }
    desktop::Status set_min_size(desktop::LogicalSize s) override {
        return status_of(window_.set_min_size({s.width, s.height}));
    }
    desktop::Status set_size(desktop::LogicalSize s) override {
        return status_of(window_.set_size(framework::LogicalSize{s.width, s.height}));
    }
    desktop::Status set_size(desktop::PhysicalSize s) override {
        return status_of(window_.set_size(framework::PhysicalSize{s.width, s.height}));
    }
    desktop::Status set_position(desktop::PhysicalPosition p) override {
        return status_of(window_.set_position({p.x, p.y}));
    }
    desktop::Status center() override { return status_of(window_.center()); }
    desktop::Answer<bool> is_on_screen(desktop::PhysicalPosition p) override {
        auto on = window_.is_on_screen(p);
        if (!on) return desktop::Failure{on.error()};
        return on.value();
    }
    desktop::Status maximize() override { return status_of(window_.maximize()); }
    desktop::Status unmaximize() override { return status_of(window_.unmaximize()); }
    desktop::Status unminimize() override { return status_of(window_.unminimize()); }
    desktop::Status show() override { return status_of(window_.show()); }
    desktop::Status hide() override { return status_of(window_.hide()); }
    desktop::Status set_always_on_top(bool on_top) override {
        return status_of(window_.set_always_on_top(on_top));
    }
    desktop::Status set_focus() override { return status_of(window_.set_focus()); }
    // The window manager draws the title bar here, in its own theme.
    desktop::Status set_theme(desktop::WindowTheme) override { return std::nullopt; }
    desktop::Status set_background_color(desktop::Rgba c) override {
        return status_of(window_.set_background_color({c.red, c.green, c.blue, c.alpha}));
    }
    bool set_title_bar_colors(std::optional<desktop::Rgba>, std::optional<desktop::Rgba>) override {
        return false;
    }

private:
    framework::Window& window_;
};

}  // namespace

desktop::Answer<std::filesystem::path> DesktopHost::app_data_folder() {
    auto folder = app_->app_data_folder();
    if (!folder) return desktop::Failure{folder.error()};
    return folder.value();
}

desktop::DesktopWindow* DesktopHost::find_window(std::string_view label) {
    framework::Window* window = app_->window(label);
    if (!window) return nullptr;
    std::lock_guard<std::mutex> hold(windows_lock_);
    auto& adapter = windows_[window];
    if (!adapter) adapter = std::make_unique<HostWindow>(*window);
    return adapter.get();
}

desktop::Status DesktopHost::emit_event(std::string_view event, std::string_view payload_json) {
    return status_of(app_->emit_event(std::string(event), std::string(payload_json)));
}

desktop::Status DesktopHost::save_window_state() { return status_of(app_->window_state().save()); }

desktop::Status DesktopHost::restore_window_state() {
    framework::Window* window = app_->window(desktop::kMainWindowLabel);
    if (!window) return desktop::kMainWindowMissing;
    return status_of(app_->window_state().restore(*window));
}

void DesktopHost::request_exit(int code) { app_->exit(code); }

bool DesktopHost::has_system_tray() { return app_->tray_available(); }

// The closest match of emptying the working set: hand freed heap pages back to the system.
void DesktopHost::trim_working_set() { malloc_trim(0); }

}  // namespace kavo::app
