/*
 * Checks register_global_shortcut against the recording fakes. The tests cover the canonical text
 * it returns, which hotkey calls it makes and in what order, and what the active shortcut holds
 * after refusals, failures and a poisoned lock. They also drive the registered handler to check
 * the quick-window toggle.
 */
#include <gtest/gtest.h>

#include "desktop/global_shortcut.h"
#include "desktop/tests/fake_app.h"

namespace kavo::desktop {
namespace {

using test::FakeApp;

DesktopSettings with_shortcut(const char* text, bool enabled = true) {
    DesktopSettings settings;
    settings.shortcut = text;
    settings.shortcutEnabled = enabled;
    return settings;
}

// Reads the active shortcut kept in the runtime state, which is separate from the hotkey fake's
// registrations.
std::optional<std::string> active(FakeApp& app) {
    return *app.desktop_state().active_shortcut.copy();
}

TEST(RegisterGlobalShortcut, SameShortcutInAnotherSpellingChangesNothing) {
    FakeApp app;
    EXPECT_EQ(test::answer_text(register_global_shortcut(app, with_shortcut("Alt+Shift+S"))),
              "shift+alt+KeyS");
    // Clearing the log makes the next check cover only the second call: no unregister and no
    // register.
    app.log.clear();
    EXPECT_EQ(test::answer_text(register_global_shortcut(app, with_shortcut("alt+shift+s"))),
              "shift+alt+KeyS");
    EXPECT_TRUE(app.log.empty());
}

TEST(RegisterGlobalShortcut, TurningOffUnregistersAndKeepsTheCanonicalText) {
    FakeApp app;
    register_global_shortcut(app, with_shortcut("Ctrl+K"));
    EXPECT_EQ(test::answer_text(register_global_shortcut(app, with_shortcut("Ctrl+K", false))),
              "control+KeyK");
    EXPECT_TRUE(app.hotkeys.registered.empty());
    EXPECT_EQ(active(app), std::nullopt);
}

TEST(RegisterGlobalShortcut, TurningOffWithAnInvalidTextIsRefusedAndKeepsTheRegistration) {
    FakeApp app;
    register_global_shortcut(app, with_shortcut("Ctrl+K"));
    EXPECT_EQ(test::answer_text(register_global_shortcut(app, with_shortcut("Ctrl+", false)))
                  .rfind("failure: Invalid shortcut 'Ctrl+': ", 0),
              0u);
    EXPECT_TRUE(app.hotkeys.registered.contains("control+KeyK"));
}

TEST(RegisterGlobalShortcut, HeldCombinationLeavesTheStaleStateAndTheOldOneComesBack) {
    FakeApp app;
    register_global_shortcut(app, with_shortcut("Ctrl+K"));
    // Only the new combination is held, so unregistering the old one succeeds before the register
    // fails.
    app.hotkeys.held_elsewhere = {"control+KeyJ"};
    EXPECT_EQ(test::answer_text(register_global_shortcut(app, with_shortcut("Ctrl+J"))),
              "failure: the shortcut control+KeyJ is held by another program");
    EXPECT_TRUE(app.hotkeys.registered.empty());  // the old one is already gone
    EXPECT_EQ(active(app), "control+KeyK");       // stale
    app.log.clear();
    // The hotkey service no longer has control+KeyK, though the active text still names it. The
    // log shows it is registered again without an unregister first.
    EXPECT_EQ(test::answer_text(register_global_shortcut(app, with_shortcut("ctrl+k"))),
              "control+KeyK");
    EXPECT_EQ(app.log, (test::CallLog{"register control+KeyK"}));
}

TEST(RegisterGlobalShortcut, FailedUnregisterKeepsEverything) {
    FakeApp app;
    register_global_shortcut(app, with_shortcut("Ctrl+K"));
    // The new combination must not end up registered when the old one cannot be removed.
    app.hotkeys.fail_unregister = true;
    EXPECT_EQ(test::answer_text(register_global_shortcut(app, with_shortcut("Ctrl+J"))),
              "failure: unregister failed");
    EXPECT_EQ(active(app), "control+KeyK");
    EXPECT_FALSE(app.hotkeys.registered.contains("control+KeyJ"));
}

TEST(RegisterGlobalShortcut, PoisonedLock) {
    FakeApp app;
    // Throwing inside update leaves the lock poisoned, as the failure of the next call shows.
    EXPECT_THROW(app.desktop_state().active_shortcut.update([](auto&) { throw 1; }), int);
    EXPECT_EQ(test::answer_text(register_global_shortcut(app, with_shortcut("F5"))),
              "failure: Failed to lock the active shortcut");
}

TEST(QuickWindowShortcut, PressTogglesAndReleaseDoesNothing) {
    FakeApp app;
    register_global_shortcut(app, with_shortcut("F5"));
    auto& handler = app.hotkeys.registered.at("F5");
    const Shortcut f5{false, false, false, false, "F5"};
    // A release is ignored, so the mode stays full.
    handler(f5, GlobalHotkeys::KeyState::released);
    EXPECT_EQ(current_window_mode(app), WindowMode::full);
    handler(f5, GlobalHotkeys::KeyState::pressed);
    EXPECT_EQ(current_window_mode(app), WindowMode::quick);
    EXPECT_TRUE(app.window.visible);

    // Without a window the press fails. The failure goes to stderr as one line naming the action
    // and the shortcut, rather than back to any caller.
    app.has_window = false;
    ::testing::internal::CaptureStderr();
    handler(f5, GlobalHotkeys::KeyState::pressed);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "KavoSearch desktop action failed while trying to toggle the quick window with F5: "
              "Main window is not available\n");
}

}  // namespace
}  // namespace kavo::desktop
