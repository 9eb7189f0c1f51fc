/*
 * Checks switching the main window between full and quick modes and laying each out. A switch to
 * quick captures the full window's layout into the desktop state and saves it, and a switch back
 * to full restores it. The layout functions choose between a restored snapshot, the 800x700
 * default and a snapshot fitted to its screen. Each test builds a FakeApp and checks the calls it
 * records in app.log and the window-mode events in app.events.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/settings_file.h"
#include "desktop/window_modes.h"
#include "desktop/tests/fake_app.h"

namespace kavo::desktop {
namespace {

using test::FakeApp;

// Copy of the full layout last captured in the desktop state, empty when none was captured.
std::optional<FullWindowLayoutSnapshot> live_layout(FakeApp& app) {
    return *app.desktop_state().live_full_window_layout.copy();
}

void set_remember(FakeApp& app, bool on) {
    // All other settings keep their defaults, so each call also resets them.
    DesktopSettings settings;
    settings.rememberWindowBounds = on;
    store_desktop_settings(app, settings);
}

bool contains(const test::CallLog& log, const std::string& call) {
    return std::find(log.begin(), log.end(), call) != log.end();
}

TEST(WindowModes, FullQuickFullBringsTheFullLayoutBackEvenWithoutRememberingBounds) {
    FakeApp app;
    set_remember(app, false);
    app.window.visible = true;
    app.window.position = {40, 30};
    app.window.size = {1500, 1000};
    app.window.maximized = true;
    // Leaving a maximized 1500x1000 full window for quick captures that layout and marks it for
    // restoring on the next full show.
    ASSERT_TRUE(open_window_in_mode(app, WindowMode::quick).ok());
    EXPECT_EQ(current_window_mode(app), WindowMode::quick);
    EXPECT_FALSE(app.window.maximized);  // the quick window is unmaximized first
    EXPECT_TRUE(app.desktop_state().pending_full_layout_restore.load());

    app.log.clear();
    // Back in full mode the snapshot is applied in physical pixels and the window is maximized
    // again, which clears the pending restore.
    ASSERT_TRUE(open_window_in_mode(app, WindowMode::full).ok());
    EXPECT_TRUE(app.window.maximized);
    EXPECT_TRUE(contains(app.log, "set_size_physical 1500x1000"));
    EXPECT_TRUE(contains(app.log, "set_position 40,30"));
    EXPECT_FALSE(app.desktop_state().pending_full_layout_restore.load());

    // Shown again later in full mode with bounds not remembered: the default size, centred.
    app.log.clear();
    // With the pending restore used up and bounds not remembered, the full layout falls back to
    // the 800x700 default, after unmaximizing.
    ASSERT_TRUE(apply_window_layout(app, app.window, WindowMode::full).ok());
    EXPECT_EQ(app.log,
              (test::CallLog{"set_min_size 600x400", "unmaximize", "set_size 800x700", "center"}));
    // One window-mode event is sent per switch, carrying the new mode as JSON.
    EXPECT_EQ(app.events,
              (std::vector<std::string>{"kavo-search://window-mode {\"mode\":\"quick\"}",
                                        "kavo-search://window-mode {\"mode\":\"full\"}"}));
}

TEST(WindowModes, OpeningTheShownQuickWindowLaysItOutAgain) {
    FakeApp app;
    set_window_mode(app, WindowMode::quick);
    app.window.visible = true;
    // Reopening the shown quick window hides it, emits the mode event, applies the quick layout
    // and shows it with focus. Bounds tracking stays off in quick mode.
    ASSERT_TRUE(open_window_in_mode(app, WindowMode::quick).ok());
    EXPECT_EQ(app.log,
              (test::CallLog{"hide", "emit {\"mode\":\"quick\"}", "set_min_size 960x620",
                             "set_size 1140x730", "center", "on_top false", "show", "set_focus"}));
    EXPECT_FALSE(app.desktop_state().window_bounds_tracking->load());
}

TEST(WindowModes, QuickFromAHiddenFullWindowCapturesItsLayoutFirst) {
    FakeApp app;
    app.window.visible = false;
    app.window.position = {7, 8};
    app.window.size = {1234, 777};
    // A hidden full window still has its layout captured, as not maximized, and saved to the
    // settings file.
    ASSERT_TRUE(open_window_in_mode(app, WindowMode::quick).ok());
    EXPECT_EQ(live_layout(app), (FullWindowLayoutSnapshot{7, 8, 1234, 777, false}));
    EXPECT_FALSE(contains(app.log, "hide"));  // neither visible nor minimized: left as it was
    EXPECT_TRUE(std::filesystem::exists(app.settings_file()));
}

TEST(WindowModes, MinimizedWindowIsUnminimizedAndLaidOutTwice) {
    FakeApp app;
    app.window.minimized = true;
    set_window_mode(app, WindowMode::quick);
    // For a minimized window the quick size appears twice in the log, and the window is
    // unminimized.
    ASSERT_TRUE(open_window_in_mode(app, WindowMode::quick).ok());
    EXPECT_EQ(std::count(app.log.begin(), app.log.end(), "set_size 1140x730"), 2);
    EXPECT_TRUE(contains(app.log, "unminimize"));
}

TEST(WindowModes, SavedMaximizedSnapshotIsUnmaximizedSizedPlacedAndMaximized) {
    FakeApp app;
    app.window.maximized = true;
    // The window is unmaximized before the size and position are set, and maximized again last.
    ASSERT_TRUE(apply_full_window_layout(app.window, {5, 6, 900, 600, true}).ok());
    EXPECT_EQ(app.log,
              (test::CallLog{"set_min_size 600x400", "unmaximize", "set_size_physical 900x600",
                             "set_position 5,6", "maximize"}));
}

// A size remembered on a larger screen, or damaged, opens fitted to the screen that holds the
// window: at most its room, moved in so that the whole window is on it.
TEST(WindowModes, ARememberedLayoutIsFittedToItsScreen) {
    struct Case {
        const char* name;
        FullWindowLayoutSnapshot snapshot;
        test::CallLog placed;
    };
    // The 3840x2160 size from the larger monitor is cut to the 1600x1160 room. The damaged size,
    // 4294967295 each way, is cut the same way and the window is moved to the room's corner 0,40.
    // The wide window at x 1500 is 1000 wide, so it moves to x 1600 - 1000 = 600 and keeps its
    // maximize.
    const Case cases[] = {
        {"fits as it is",
         {100, 50, 1200, 800, false},
         {"set_size_physical 1200x800", "set_position 100,50"}},
        {"from a larger monitor",
         {0, 40, 3840, 2160, false},
         {"set_size_physical 1600x1160", "set_position 0,40"}},
        {"damaged",
         {200, 100, 4294967295u, 4294967295u, false},
         {"set_size_physical 1600x1160", "set_position 0,40"}},
        {"wide, near the right edge",
         {1500, 300, 1000, 500, true},
         {"set_size_physical 1000x500", "set_position 600,300", "maximize"}},
        {"off every screen",
         {-4000, 100, 8000, 8000, false},
         {"set_size_physical 1600x1160", "center"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeApp app;
        // The usable screen area starts 40 pixels down and is 1600x1160.
        app.window.screen_origin = {0, 40};  // a panel above
        app.window.screen_room = {1600, 1160};
        ASSERT_TRUE(apply_full_window_layout(app.window, c.snapshot).ok());
        // Every fitted placement is preceded by the full mode's 600x400 minimum size.
        test::CallLog expected{"set_min_size 600x400"};
        expected.insert(expected.end(), c.placed.begin(), c.placed.end());
        EXPECT_EQ(app.log, expected);
    }
}

TEST(WindowModes, AWindowStateFileThatCannotBeReadIsLoggedAndGivesTheDefaultSize) {
    struct Case {
        const char* name;
        std::optional<std::string> restore_error;
        bool saved;
        const char* log;
    };
    // A restore error is written to stderr after a fixed prefix, while the layout still succeeds
    // with the default size. With nothing saved and no error, nothing is logged.
    const Case cases[] = {
        {"unreadable", "Cannot read /x/.window-state.json: Not a regular file", true,
         "KavoSearch desktop action failed while trying to restore the window state: Cannot read "
         "/x/.window-state.json: Not a regular file\n"},
        {"nothing saved yet", std::nullopt, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeApp app;
        app.restore_error = c.restore_error;
        app.has_saved_state = c.saved;
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(apply_window_layout(app, app.window, WindowMode::full).ok());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.log);
        EXPECT_TRUE(contains(app.log, "set_size 800x700"));
        // No snapshot is captured when the default size is used.
        EXPECT_FALSE(live_layout(app));
    }
}

TEST(WindowModes, ASnapshotOffEveryScreenIsCentred) {
    FakeApp app;
    // A snapshot at x 9000 keeps its 900x600 size but is centred instead of placed.
    ASSERT_TRUE(apply_full_window_layout(app.window, {9000, 20, 900, 600, false}).ok());
    EXPECT_EQ(app.log,
              (test::CallLog{"set_min_size 600x400", "set_size_physical 900x600", "center"}));
}

TEST(WindowModes, RestoredLayoutWithQuickProportionsGetsTheDefaultSize) {
    struct Case {
        uint32_t width, height;
        bool maximized;
        const char* last_mode;  // in the settings file, or null
        bool default_size;
    };
    // Rows that get the default size are 1026x657, 2280x1460 and 1174x730. Changing one dimension
    // by one pixel (1025, 656, 1175), marking the window maximized, or a last mode of full keeps
    // the restored layout instead.
    const Case cases[] = {
        {1026, 657, false, nullptr, true},  {2280, 1460, false, nullptr, true},
        {1174, 730, false, nullptr, true},  {1025, 657, false, nullptr, false},
        {1026, 656, false, nullptr, false}, {1175, 730, false, nullptr, false},
        {1026, 657, true, nullptr, false},  {1026, 657, false, "full", false},
    };
    for (const Case& c : cases) {
        FakeApp app;
        if (c.last_mode) {
            std::filesystem::create_directories(app.settings_file().parent_path());
            // Writes only lastWindowMode beside an empty settings object.
            std::ofstream(app.settings_file())
                << R"({"settings":{},"lastWindowMode":")" << c.last_mode << "\"}";
        }
        app.restored_size = {c.width, c.height};
        app.window.maximized = c.maximized;
        ASSERT_TRUE(apply_window_layout(app, app.window, WindowMode::full).ok());
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(contains(app.log, "set_size 800x700"), c.default_size) << label;
        // A restored layout that is kept is also captured as the live layout.
        EXPECT_EQ(live_layout(app).has_value(), !c.default_size) << label;
    }
}

TEST(WindowModes, LastModeQuickSkipsTheWindowStateService) {
    FakeApp app;
    std::filesystem::create_directories(app.settings_file().parent_path());
    // With quick as the last mode, restore_window_state is never called and the default size is
    // used.
    std::ofstream(app.settings_file()) << R"({"settings":{},"lastWindowMode":"quick"})";
    ASSERT_TRUE(apply_window_layout(app, app.window, WindowMode::full).ok());
    EXPECT_FALSE(contains(app.log, "restore_window_state"));
    EXPECT_TRUE(contains(app.log, "set_size 800x700"));
}

TEST(WindowModes, FailedRestoreFallsBackToTheDefaultSizeWithoutError) {
    FakeApp app;
    // A restore error is not returned; the layout falls back to the default size.
    app.restore_error = "no state file";
    EXPECT_TRUE(apply_window_layout(app, app.window, WindowMode::full).ok());
    EXPECT_TRUE(contains(app.log, "set_size 800x700"));
}

TEST(WindowModes, PoisonedModeLockReadsFullAndTheSwitchFailsAfterSaving) {
    FakeApp app;
    // Throwing inside update poisons the mode lock. The switch then fails with the lock error, but
    // only after the full layout was captured and saved, and before any mode event.
    EXPECT_THROW(app.desktop_state().current_mode.update([](WindowMode&) { throw 1; }), int);
    EXPECT_EQ(open_window_in_mode(app, WindowMode::quick).error(),
              "Failed to lock the window mode");
    EXPECT_TRUE(live_layout(app));
    EXPECT_TRUE(contains(app.log, "save_window_state"));
    EXPECT_TRUE(app.events.empty());
}

TEST(WindowModes, ResetInQuickModeOnlyWritesTheFile) {
    FakeApp app;
    set_window_mode(app, WindowMode::quick);
    // In quick mode the reset makes no window call and only writes the settings file.
    EXPECT_TRUE(reset_window_layout_command(app).ok());
    EXPECT_TRUE(app.log.empty());
    EXPECT_TRUE(std::filesystem::exists(app.settings_file()));
}

TEST(WindowModes, ResetInFullModeCentresCapturesAndSaves) {
    FakeApp app;
    // In full mode the reset applies the default size centred, captures the result and saves the
    // window state.
    ASSERT_TRUE(reset_window_layout_command(app).ok());
    EXPECT_EQ(app.log, (test::CallLog{"set_min_size 600x400", "set_size 800x700", "center",
                                      "save_window_state"}));
    EXPECT_EQ(live_layout(app)->width, 1600u);
    // A save error is returned as the command's error text.
    app.save_error = "disk full";
    EXPECT_EQ(reset_window_layout_command(app).error(), "disk full");
}

TEST(WindowModes, PersistLayoutWithoutTheWindow) {
    FakeApp app;
    app.has_window = false;
    set_window_mode(app, WindowMode::quick);
    // Without the window, persisting succeeds in quick mode and in full mode with bounds not
    // remembered; with bounds remembered it fails.
    EXPECT_TRUE(persist_desktop_layout(app).ok());
    set_window_mode(app, WindowMode::full);
    set_remember(app, false);
    EXPECT_TRUE(persist_desktop_layout(app).ok());
    set_remember(app, true);
    EXPECT_EQ(persist_desktop_layout(app).error(), "Main window is not available");
    EXPECT_EQ(open_window_in_mode(app, WindowMode::full).error(), "Main window is not available");
}

TEST(WindowModes, FailingStepsEndTheSwitch) {
    FakeApp app;
    app.window.visible = true;
    // A failing hide ends the switch before the mode event. A failing show comes after it, so one
    // event has been sent.
    app.window.failing = {"hide"};
    EXPECT_EQ(open_window_in_mode(app, WindowMode::full).error(), "hide failed");
    EXPECT_TRUE(app.events.empty());  // failed before the event
    app.window.failing = {"show"};
    EXPECT_EQ(open_window_in_mode(app, WindowMode::full).error(), "show failed");
    EXPECT_EQ(app.events.size(), 1u);
}

}  // namespace
}  // namespace kavo::desktop
