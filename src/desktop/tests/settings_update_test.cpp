/*
 * Checks update_desktop_settings against a fake app. The reply carries the stored settings with
 * the shortcut rewritten to its canonical text. A refused shortcut leaves the settings at their
 * defaults. A settings file that cannot be written fails the reply, while the new values still
 * apply in memory and to the hotkeys.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/settings_update.h"
#include "desktop/tests/fake_app.h"

namespace kavo::desktop {
namespace {

using test::FakeApp;

TEST(UpdateDesktopSettings, TheReplyHoldsTheCanonicalShortcut) {
    FakeApp app;
    // The request's alt+shift+s comes back as shift+alt+KeyS, so the reply echoes the validated
    // text rather than the request's text.
    const auto reply = update_desktop_settings(app, {true, true, true, "alt+shift+s"});
    EXPECT_EQ(
        test::answer_text(reply),
        R"({"backgroundModeEnabled":true,"shortcutEnabled":true,"shortcut":"shift+alt+KeyS","rememberWindowBounds":true})");
    EXPECT_TRUE(std::filesystem::exists(app.settings_file()));
    // Turning rememberWindowBounds on also switches window bounds tracking on.
    EXPECT_TRUE(app.desktop_state().window_bounds_tracking->load());
}

TEST(UpdateDesktopSettings, AltSpaceIsRefusedEvenWhenTurnedOff) {
    FakeApp app;
    // Alt+Space is refused although the second flag is false. The read-back equals
    // DesktopSettings{}, which shows nothing was stored.
    const auto reply = update_desktop_settings(app, {true, false, true, "Alt+Space"});
    EXPECT_EQ(
        test::answer_text(reply),
        "failure: Alt+Space conflicts with the Windows system menu. Choose another shortcut.");
    EXPECT_EQ(read_desktop_settings(app).value(), DesktopSettings{});
}

TEST(UpdateDesktopSettings, UnwritableFolderFailsButTheSettingsTakeEffect) {
    FakeApp app;
    std::filesystem::create_directories(app.settings_file().parent_path().parent_path());
    // A regular file written at the settings folder's path makes any write of the settings file
    // fail.
    std::ofstream(app.settings_file().parent_path()) << "a file where the folder should be";
    const auto reply = update_desktop_settings(app, {false, true, false, "F6"});
    EXPECT_FALSE(reply.ok());
    EXPECT_FALSE(read_desktop_settings(app).value().backgroundModeEnabled);
    EXPECT_TRUE(app.hotkeys.registered.contains("F6"));
}

}  // namespace
}  // namespace kavo::desktop
