// Fakes of the application, its window and the hotkey service that record every call.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "desktop/desktop_state.h"
#include "desktop/shortcut_text.h"

namespace kavo::desktop::test {

// One shared journal of calls, so tests can assert their order across fakes.
using CallLog = std::vector<std::string>;

// A window fake whose state is plain public fields. Queries answer from the fields. Actions append
// their call text to the shared log and then apply their effect to the fields, unless their first
// word is in failing.
class FakeWindow : public Window {
public:
    explicit FakeWindow(CallLog& log) : log_(log) {}

    const std::string& label() const override { return label_; }

    bool visible = false, minimized = false, maximized = false;
    PhysicalPosition position{100, 50};
    // Physical pixels; at the scale factor of 2 this is 800 by 700 logical.
    PhysicalSize size{1600, 1400};
    std::optional<WindowTheme> theme;
    std::optional<Rgba> background, caption, caption_text;
    bool draws_title_bar = false;
    std::set<std::string> failing;  // operations that answer "<name> failed"

    Result<bool> is_visible() override { return query("is_visible", visible); }
    Result<bool> is_minimized() override { return query("is_minimized", minimized); }
    Result<bool> is_maximized() override { return query("is_maximized", maximized); }
    Result<PhysicalPosition> outer_position() override { return query("outer_position", position); }
    Result<PhysicalSize> inner_size() override { return query("inner_size", size); }
    // Fixed at 2, so logical and physical sizes differ by exactly a factor of two.
    Result<double> scale_factor() override { return 2.0; }
    Result<> set_min_size(LogicalSize s) override { return act("set_min_size " + text(s)); }
    // A logical size is stored doubled to match the scale factor: set_size 700x500 leaves size at
    // 1400 by 1000. A physical size is stored as given and logged under its own name, so a test
    // can make just one of the two fail.
    Result<> set_size(windowing::WindowSize s) override {
        if (const auto* logical = std::get_if<LogicalSize>(&s))
            return act("set_size " + text(*logical), [&, l = *logical] {
                size = {uint32_t(l.width * 2), uint32_t(l.height * 2)};
            });
        const auto physical = std::get<PhysicalSize>(s);
        return act("set_size_physical " + std::to_string(physical.width) + "x" +
                       std::to_string(physical.height),
                   [&] { size = physical; });
    }
    Result<> set_position(PhysicalPosition p) override {
        return act("set_position " + std::to_string(p.x) + "," + std::to_string(p.y),
                   [&] { position = p; });
    }
    Result<> center() override { return act("center"); }
    // One screen, large unless a test gives it another size.
    PhysicalPosition screen_origin{-100, -100};
    PhysicalSize screen_room{4100, 3100};
    Result<windowing::ScreenArea> screen_area(PhysicalPosition p) override {
        // A point is on the screen when it lies in the half-open box starting at the origin; with
        // the defaults, x runs from -100 up to 4000. The room is widened to int64_t before it is
        // added. The area is returned even for a point outside, with holds set to false.
        const bool holds = p.x >= screen_origin.x && p.y >= screen_origin.y &&
                           p.x < screen_origin.x + int64_t{screen_room.width} &&
                           p.y < screen_origin.y + int64_t{screen_room.height};
        return windowing::ScreenArea{screen_origin, screen_room, holds};
    }
    Result<> maximize() override {
        return act("maximize", [&] { maximized = true; });
    }
    Result<> unmaximize() override {
        return act("unmaximize", [&] { maximized = false; });
    }
    Result<> unminimize() override {
        return act("unminimize", [&] { minimized = false; });
    }
    Result<> show() override {
        return act("show", [&] { visible = true; });
    }
    Result<> hide() override {
        return act("hide", [&] { visible = false; });
    }
    Result<> set_always_on_top(bool on) override {
        // Logged as on_top, so failing must hold "on_top" to make this call fail.
        return act(on ? "on_top true" : "on_top false");
    }
    Result<> set_focus() override { return act("set_focus"); }
    Result<> set_theme(WindowTheme t) override {
        return act(t == WindowTheme::light ? "theme light" : "theme dark", [&] { theme = t; });
    }
    Result<> set_background_color(Rgba c) override {
        return act("background", [&] { background = c; });
    }
    // Never logged and never fails. False stands for a window that draws no title bar; otherwise
    // only the colours given are replaced.
    bool set_title_bar_colors(std::optional<Rgba> c, std::optional<Rgba> t) override {
        if (!draws_title_bar) return false;
        if (c) caption = c;
        if (t) caption_text = t;
        return true;
    }
    Result<> close() override { return act("close"); }
    Result<> emit_event(const std::string& event, const std::string& payload) override {
        return act("window_emit " + event + " " + payload);
    }

private:
    // Logical sizes are truncated to whole numbers in the log text.
    static std::string text(LogicalSize s) {
        return std::to_string(int(s.width)) + "x" + std::to_string(int(s.height));
    }
    // Queries are not logged, unlike actions.
    template <typename T>
    Result<T> query(const std::string& name, T value) {
        if (failing.contains(name)) return Failure{name + " failed"};
        return value;
    }
    // The call is logged before the failure check, so a failed action still shows in the log; the
    // effect runs only on success. The failure name is the text up to the first space:
    // "set_position" for "set_position 3,4".
    Result<> act(
        const std::string& call, const std::function<void()>& effect = [] {}) {
        const std::string name = call.substr(0, call.find(' '));
        log_.push_back(call);
        if (failing.contains(name)) return Failure{name + " failed"};
        effect();
        return {};
    }
    CallLog& log_;
    std::string label_ = "main";
};

// A hotkey fake keyed by canonical text, so two spellings of one shortcut share an entry. Both
// register and unregister log first. Register fails for held combinations; unregister fails
// outright when fail_unregister is set, leaving the map unchanged.
class FakeHotkeys : public GlobalHotkeys {
public:
    explicit FakeHotkeys(CallLog& log) : log_(log) {}
    std::map<std::string, Handler> registered;  // by canonical text
    std::set<std::string> held_elsewhere;       // combinations another program holds
    bool fail_unregister = false;

    bool is_registered(const Shortcut& s) override {
        return registered.contains(display_shortcut(s));
    }
    Result<> register_shortcut(const Shortcut& s, Handler handler) override {
        const std::string name = display_shortcut(s);
        log_.push_back("register " + name);
        if (held_elsewhere.contains(name))
            return Failure{"the shortcut " + name + " is held by another program"};
        registered[name] = std::move(handler);
        return {};
    }
    Result<> unregister_shortcut(const Shortcut& s) override {
        const std::string name = display_shortcut(s);
        log_.push_back("unregister " + name);
        if (fail_unregister) return Failure{"unregister failed"};
        registered.erase(name);
        return {};
    }

private:
    CallLog& log_;
};

class FakeApp : public DesktopApp {
public:
    // log is declared before window and hotkeys, so it exists when they take a reference to it.
    // The folder is named after the running test, so the fake must be built inside a gtest test.
    // The folder is cleared first, so leftovers from an earlier run cannot leak in.
    FakeApp() : window(log), hotkeys(log) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("kavo-desktop-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(folder_);
    }
    // Removes the per-test folder together with everything the test wrote.
    ~FakeApp() override { std::filesystem::remove_all(folder_); }

    CallLog log;
    FakeWindow window;
    FakeHotkeys hotkeys;
    bool has_window = true;
    std::optional<std::string> resolver_error;
    std::optional<std::string> save_error, restore_error;
    std::vector<std::string> events;
    std::optional<int> exit_code;
    int trims = 0;

    DesktopRuntimeState& desktop_state() override { return *state_; }
    // Fails with resolver_error when a test sets it; the folder itself need not exist.
    Result<std::filesystem::path> app_data_folder() override {
        if (resolver_error) return Failure{*resolver_error};
        return folder_ / "com.velde-onnika.kavo-search";
    }
    // Only the label main finds a window, and only while has_window holds.
    Window* find_window(std::string_view label) override {
        return has_window && label == "main" ? &window : nullptr;
    }
    // Recorded twice: with the event name in events, and as the payload alone in the shared log so
    // its order can be checked.
    Result<> emit_event(std::string_view event, std::string_view payload) override {
        events.push_back(std::string(event) + " " + std::string(payload));
        log.push_back("emit " + std::string(payload));
        return {};
    }
    Result<> save_window_state() override {
        log.push_back("save_window_state");
        if (save_error) return Failure{*save_error};
        return {};
    }
    // With no error and no saved state, it answers false and leaves the window as it was.
    // Otherwise the window takes the restored position and size.
    Result<bool> restore_window_state() override {
        log.push_back("restore_window_state");
        if (restore_error) return Failure{*restore_error};
        if (!has_saved_state) return false;
        window.position = restored_position;
        window.size = restored_size;
        return true;
    }
    GlobalHotkeys& global_hotkeys() override { return hotkeys; }
    bool has_system_tray() override { return tray; }
    bool tray = true;
    void request_exit(int code) override { exit_code = code; }
    void trim_working_set() override { ++trims; }

    bool has_saved_state = true;
    PhysicalPosition restored_position{10, 20};
    PhysicalSize restored_size{1300, 900};

    // Must match app_data_folder joined with kSettingsFileName.
    std::filesystem::path settings_file() const {
        return folder_ / "com.velde-onnika.kavo-search" / "desktop-settings.json";
    }

private:
    std::filesystem::path folder_;
    // Each fake starts from a fresh default runtime state.
    std::unique_ptr<DesktopRuntimeState> state_ = default_desktop_state();
};

// A text answer, or "failure: " and the failure's text.
inline std::string answer_text(const Result<std::string>& answer) {
    return answer ? answer.value() : "failure: " + answer.error();
}

}  // namespace kavo::desktop::test
