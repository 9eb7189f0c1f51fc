// The Window of a web view: a QWebEngineView showing a page of the embedded files, with the
// page channel on its web channel.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "framework/page_channel.h"
#include "framework/context.h"
#include "framework/main_thread.h"
#include "framework/opener.h"
#include "windowing/window.h"

class QWebEngineProfile;
class QWebEngineView;

namespace kavo::framework {

class WebWindow final : public windowing::Window {
public:
    WebWindow(const WindowConfig& config, QWebEngineProfile* profile, const CallPolicy* policy,
              Dispatch dispatch, const Opener* opener,
              std::function<void(windowing::Window&, windowing::WindowEvent&)> on_event);
    ~WebWindow() override;

    const std::string& label() const override { return label_; }
    bool is_open() const;
    // The window's Qt object, for Qt facilities that start from a window (a drag); main thread.
    QObject* native_object() const;

    Result<bool> is_visible() override;
    Result<bool> is_minimized() override;
    Result<bool> is_maximized() override;
    Result<windowing::PhysicalPosition> outer_position() override;
    Result<windowing::PhysicalSize> inner_size() override;
    Result<double> scale_factor() override;
    Result<windowing::ScreenArea> screen_area(windowing::PhysicalPosition position) override;
    Result<> set_min_size(windowing::LogicalSize size) override;
    Result<> set_size(windowing::WindowSize size) override;
    Result<> set_position(windowing::PhysicalPosition position) override;
    Result<> center() override;
    Result<> maximize() override;
    Result<> unmaximize() override;
    Result<> unminimize() override;
    Result<> show() override;
    Result<> hide() override;
    Result<> set_always_on_top(bool on_top) override;
    Result<> set_focus() override;
    // The window manager draws the title bar here, in its own theme and colours.
    Result<> set_theme(windowing::WindowTheme) override { return {}; }
    Result<> set_background_color(windowing::Rgba color) override;
    bool set_title_bar_colors(std::optional<windowing::Rgba>,
                              std::optional<windowing::Rgba>) override {
        return false;
    }
    Result<> close() override;
    Result<> emit_event(const std::string& event, const std::string& payload_json) override;

private:
    // Runs f(view) on the main thread and waits for it; fails when the window has closed.
    template <typename R, typename F>
    Result<R> on_view(F f);
    template <typename F>
    Result<> on_view_status(F f);

    std::string label_;
    QPointer<QWebEngineView> view_;
    QPointer<PageChannel> page_channel_;
};

}  // namespace kavo::framework
