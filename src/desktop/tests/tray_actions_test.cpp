/*
 * Checks the tray, menu, close-request, quit, hide and theme handlers against FakeApp, which
 * records window calls in app.log, emitted events in app.events and window state in app.window.
 * Tray clicks toggle the main window, and menu ids run actions. Close requests either hide the
 * window or let it close, depending on background mode, tray presence and whether quit was
 * requested. Theme sync parses a mode plus optional hex colours.
 */
#include <gtest/gtest.h>

#include "desktop/title_theme.h"
#include "desktop/tray_actions.h"
#include "desktop/window_modes.h"
#include "desktop/tests/fake_app.h"

namespace kavo::desktop {
namespace {

using test::FakeApp;
using Kind = TrayEvent::Kind;
using Button = TrayEvent::Button;
using State = TrayEvent::ButtonState;

TEST(TrayEvents, OnlyALeftButtonReleaseToggles) {
    struct Case {
        TrayEvent event;
        bool toggles;
    };
    // Only a click with the left button released toggles; a press, a double click, other buttons,
    // and enter or move events leave the window visible.
    const Case cases[] = {
        {{Kind::click, Button::left, State::up}, true},
        {{Kind::click, Button::left, State::down}, false},
        {{Kind::double_click, Button::left, State::up}, false},
        {{Kind::click, Button::right, State::up}, false},
        {{Kind::click, Button::middle, State::up}, false},
        {{Kind::enter, Button::left, State::up}, false},
        {{Kind::move, Button::left, State::up}, false},
    };
    for (const Case& c : cases) {
        FakeApp app;
        app.window.visible = true;
        handle_tray_event(app, c.event);
        // The window starts visible, so it ends hidden exactly when the event toggles.
        EXPECT_EQ(!app.window.visible, c.toggles) << int(c.event.kind) << int(c.event.button);
    }
}

TEST(TrayEvents, SecondClickShowsTheWindowAgainInTheSameMode) {
    FakeApp app;
    set_window_mode(app, WindowMode::quick);
    app.window.visible = true;
    // A default TrayEvent counts as a left-button release click, and hiding also counts one trim
    // in app.trims.
    handle_tray_event(app, {});
    EXPECT_FALSE(app.window.visible);
    EXPECT_EQ(app.trims, 1);
    app.log.clear();
    handle_tray_event(app, {});
    EXPECT_TRUE(app.window.visible);
    // Showing again replays the quick layout (960x620 minimum, 1140x730, centred, not on top). No
    // window-mode event is emitted because the mode did not change.
    EXPECT_EQ(app.log, (test::CallLog{"set_min_size 960x620", "set_size 1140x730", "center",
                                      "on_top false", "show", "set_focus"}));
    EXPECT_TRUE(app.events.empty());
}

TEST(TrayEvents, MinimizedWindowIsRestoredNotHidden) {
    FakeApp app;
    app.window.visible = true;
    // A visible but minimized window is unminimized and stays shown rather than being hidden.
    app.window.minimized = true;
    handle_tray_event(app, {});
    EXPECT_TRUE(app.window.visible);
    EXPECT_FALSE(app.window.minimized);
}

TEST(TrayMenu, ItemsRunTheirActionsAndUnknownIdsNothing) {
    FakeApp app;
    handle_tray_menu_event(app, "open-quick-window");
    EXPECT_EQ(current_window_mode(app), WindowMode::quick);
    handle_tray_menu_event(app, "open-full-window");
    EXPECT_EQ(current_window_mode(app), WindowMode::full);
    handle_tray_menu_event(app, "hide-window");
    EXPECT_FALSE(app.window.visible);
    app.log.clear();
    // Menu ids are matched case-sensitively: Quit-App makes no window call and sets no exit code,
    // while quit-app exits with 0.
    handle_tray_menu_event(app, "Quit-App");
    EXPECT_TRUE(app.log.empty());
    EXPECT_FALSE(app.exit_code);
    handle_tray_menu_event(app, "quit-app");
    EXPECT_EQ(app.exit_code, 0);
}

TEST(Quit, FailedSaveStillExitsWithZero) {
    FakeApp app;
    app.has_window = false;  // persisting the layout in full mode needs the window
    ::testing::internal::CaptureStderr();
    // The layout save fails without the window. The failure is only written to stderr, and the app
    // still exits with code 0 and quit_requested set.
    quit_application(app);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "persist the desktop window layout before quitting"),
              std::string::npos);
    EXPECT_EQ(app.exit_code, 0);
    EXPECT_TRUE(app.desktop_state().quit_requested.load());
}

TEST(CloseRequest, BackgroundModeHidesUntilQuit) {
    FakeApp app;
    app.window.visible = true;
    bool prevented = false;
    // With default settings, a close of the main window is prevented and the window is hidden.
    on_main_window_event(app, {"main", [&] { prevented = true; }});
    EXPECT_TRUE(prevented);
    EXPECT_FALSE(app.window.visible);

    // After quit_application a close is let through, and a close of a window not labelled main is
    // not prevented.
    quit_application(app);
    prevented = false;
    on_main_window_event(app, {"main", [&] { prevented = true; }});
    EXPECT_FALSE(prevented);
    on_main_window_event(app, {"other", [&] { prevented = true; }});
    EXPECT_FALSE(prevented);
}

TEST(CloseRequest, WithoutASystemTrayACloseQuits) {
    FakeApp app;
    app.tray = false;
    app.window.visible = true;
    bool prevented = false;
    // Without a tray the close is not prevented, and the layout is written to the settings file.
    on_main_window_event(app, {"main", [&] { prevented = true; }});
    EXPECT_FALSE(prevented);
    EXPECT_TRUE(std::filesystem::exists(app.settings_file()));  // the layout was saved
}

TEST(CloseRequest, PoisonedSettingsLockCountsAsBackgroundOff) {
    FakeApp app;
    // Throwing inside update poisons the settings lock. A later close then reads background mode
    // as off and is allowed, and its error output is captured off stderr.
    EXPECT_THROW(app.desktop_state().current_settings.update([](auto&) { throw 1; }), int);
    bool prevented = false;
    ::testing::internal::CaptureStderr();
    on_main_window_event(app, {"main", [&] { prevented = true; }});
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(prevented);
}

TEST(HideApp, QuickKeepsThePendingRestoreAndFullClearsIt) {
    FakeApp app;
    // hide_app in quick mode keeps the pending restore of the full layout, while hiding in full
    // mode clears it.
    app.desktop_state().pending_full_layout_restore.store(true);
    set_window_mode(app, WindowMode::quick);
    ASSERT_TRUE(hide_app(app).ok());
    EXPECT_TRUE(app.desktop_state().pending_full_layout_restore.load());
    set_window_mode(app, WindowMode::full);
    ASSERT_TRUE(hide_app(app).ok());
    EXPECT_FALSE(app.desktop_state().pending_full_layout_restore.load());
}

TEST(QuickWindowToggle, HidesTheShownQuickWindowAndSwitchesAFullOne) {
    FakeApp app;
    app.window.visible = true;
    // On a visible full window the toggle switches to quick and keeps the window shown; a second
    // toggle on the shown quick window hides it.
    ASSERT_TRUE(toggle_quick_window(app).ok());
    EXPECT_EQ(current_window_mode(app), WindowMode::quick);
    EXPECT_TRUE(app.window.visible);
    ASSERT_TRUE(toggle_quick_window(app).ok());
    EXPECT_FALSE(app.window.visible);
}

TEST(SecondLaunch, OpensTheFullWorkspaceWithTheCapturedLayout) {
    FakeApp app;
    app.window.position = {3, 4};
    app.window.size = {1300, 1000};
    // Switching to quick captures the full layout at 3,4. focus_existing_instance then reopens
    // full mode and sets the window back at that position.
    open_window_in_mode(app, WindowMode::quick);
    hide_app(app);
    app.log.clear();
    focus_existing_instance(app);
    EXPECT_EQ(current_window_mode(app), WindowMode::full);
    EXPECT_NE(std::find(app.log.begin(), app.log.end(), "set_position 3,4"), app.log.end());
}

TEST(HexColor, Forms) {
    struct Case {
        const char* text;
        std::optional<Rgba> color;
        const char* refusal;
    };
    // Refusal for strings whose digit count, after trimming and dropping one leading #, is not 3,
    // 6 or 8.
    const char* length =
        "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
        "#ffffffff";
    // Three digits expand each digit twice (#fa0 gives 255, 170, 0). Alpha defaults to 255, and
    // eight digits carry it (80 gives 128). ##fff keeps one # after the strip, so its length is 4
    // and it fails on length rather than on digits.
    const Case cases[] = {
        {"#0b1117", Rgba{11, 17, 23, 255}, ""},
        {"0b1117", Rgba{11, 17, 23, 255}, ""},
        {"#fff", Rgba{255, 255, 255, 255}, ""},
        {" #fa0 ", Rgba{255, 170, 0, 255}, ""},
        {"#aabbcc80", Rgba{170, 187, 204, 128}, ""},
        {"#12345", std::nullopt, length},
        {"##fff", std::nullopt, length},
        {"#12g", std::nullopt, "invalid digit found in string"},
        {"#zzzzzz", std::nullopt, "invalid digit found in string"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_hex_color(c.text);
        if (c.color) {
            ASSERT_TRUE(parsed.ok()) << c.text;
            EXPECT_EQ(parsed.value(), *c.color) << c.text;
        } else {
            ASSERT_FALSE(parsed.ok()) << c.text;
            EXPECT_EQ(parsed.error(), c.refusal) << c.text;
        }
    }
}

TEST(SyncWindowTheme, ModesColoursAndTheirFailures) {
    FakeApp app;
    // An empty request selects the dark theme.
    EXPECT_TRUE(sync_window_theme_command(app, {}).ok());
    EXPECT_EQ(app.window.theme, WindowTheme::dark);
    // Mode text is trimmed and lowercased. A background of only spaces counts as none, so no
    // background is set.
    EXPECT_TRUE(sync_window_theme_command(app, {" LIGHT ", "  ", {}, {}}).ok());
    EXPECT_EQ(app.window.theme, WindowTheme::light);
    EXPECT_FALSE(app.window.background);
    // Refused modes are reported lowercased, and an empty mode is refused too.
    EXPECT_EQ(sync_window_theme_command(app, {"Dim", {}, {}, {}}).error(),
              "Unsupported theme mode 'dim'.");
    EXPECT_EQ(sync_window_theme_command(app, {"", {}, {}, {}}).error(),
              "Unsupported theme mode ''.");
    EXPECT_EQ(sync_window_theme_command(app, {"dark", " #zzzzzz", {}, {}}).error(),
              "Invalid background color '#zzzzzz': invalid digit found in string");
    EXPECT_EQ(app.window.theme, WindowTheme::dark);  // set before the colour was refused

    app.window.draws_title_bar = true;
    // With draws_title_bar set, the unparsable caption colour oops does not fail the command and
    // leaves caption unset. The eight-digit caption text colour keeps its 0x40 alpha.
    EXPECT_TRUE(sync_window_theme_command(app, {"dark", "#0b1117", "oops", "#10203040"}).ok());
    EXPECT_EQ(app.window.background, (Rgba{11, 17, 23, 255}));
    EXPECT_FALSE(app.window.caption);
    EXPECT_EQ(app.window.caption_text, (Rgba{0x10, 0x20, 0x30, 0x40}));

    app.has_window = false;
    // The missing window is reported before the mode is checked, so Dim produces no mode error
    // here.
    EXPECT_EQ(sync_window_theme_command(app, {"Dim", {}, {}, {}}).error(),
              "Main window is not available");
}

}  // namespace
}  // namespace kavo::desktop
