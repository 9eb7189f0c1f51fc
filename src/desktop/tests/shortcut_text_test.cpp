/*
 * Checks shortcut handling: validate_shortcut returns either a canonical text or a refusal
 * message, and the text from display_shortcut parses back to an equal shortcut.
 */
#include <gtest/gtest.h>

#include "desktop/shortcut_text.h"

namespace kavo::desktop {
namespace {

TEST(ValidateShortcut, CanonicalTextsAndRefusals) {
    const std::string alt_space =
        "Alt+Space conflicts with the Windows system menu. Choose another shortcut.";
    struct Case {
        const char* in;
        const char* canonical;  // null when refused
        std::string message_prefix;
    };
    // Canonical texts put shift before alt, control before alt and alt before super, map cmdorctrl
    // to control and option to alt, and name letters KeyX, digits DigitN and / as Slash. Alt+Space
    // is refused in any case and spacing, but Shift+Alt+Space is accepted. F24 is accepted and F25
    // is refused.
    const Case cases[] = {
        {"Alt+Shift+S", "shift+alt+KeyS", ""},
        {"SHIFT+alt+s", "shift+alt+KeyS", ""},
        {"Ctrl+Alt+1", "control+alt+Digit1", ""},
        {"  Ctrl+K  ", "control+KeyK", ""},
        {"F5", "F5", ""},
        {"Shift+Alt+Space", "shift+alt+Space", ""},
        {"super+cmdorctrl+option+f24", "control+alt+super+F24", ""},
        {"Ctrl+/", "control+Slash", ""},
        {"alt+keyq", "alt+KeyQ", ""},
        {"", nullptr, "Shortcut cannot be empty."},
        {"   ", nullptr, "Shortcut cannot be empty."},
        {"Alt+Space", nullptr, alt_space},
        {"alt+SPACE", nullptr, alt_space},
        {" ALT + SPACE ", nullptr, alt_space},
        {"Space+Alt", nullptr, "Invalid shortcut 'Space+Alt': "},
        {"Alt+", nullptr, "Invalid shortcut 'Alt+': "},
        {"Alt+Shift", nullptr, "Invalid shortcut 'Alt+Shift': "},
        {"Ctrl+F25", nullptr, "Invalid shortcut 'Ctrl+F25': "},
        {"Ctrl+Nope", nullptr, "Invalid shortcut 'Ctrl+Nope': "},
    };
    for (const Case& c : cases) {
        const ShortcutCheck check = validate_shortcut(c.in);
        if (c.canonical) {
            // value_or puts the refusal message into the failure output, so a case that is wrongly
            // refused shows why.
            EXPECT_EQ(check.canonical.value_or("<refused: " + check.message + ">"), c.canonical)
                << c.in;
        } else {
            EXPECT_FALSE(check.canonical) << c.in;
            // Only a prefix is compared, because invalid-shortcut messages end with the parser's
            // own error text.
            EXPECT_EQ(check.message.substr(0, c.message_prefix.size()), c.message_prefix) << c.in;
        }
    }
}

TEST(ValidateShortcut, CanonicalTextParsesBackToTheSameShortcut) {
    for (const char* text : {"Alt+Shift+S", "ctrl+super+Enter", "Shift+-", "Numpad7"}) {
        auto first = parse_shortcut(text);
        ASSERT_TRUE(first.ok()) << text;
        // The displayed text is fed back to parse_shortcut, and equality with the first parse
        // shows the round trip loses nothing.
        auto again = parse_shortcut(display_shortcut(first.value()));
        ASSERT_TRUE(again.ok()) << text;
        EXPECT_EQ(again.value(), first.value()) << text;
    }
}

TEST(ValidateShortcut, InvalidMessagesCarryTheParseError) {
    const ShortcutCheck check = validate_shortcut("Alt+");
    // The parser's error for a trailing + follows the quoted input after a colon.
    EXPECT_EQ(check.message, "Invalid shortcut 'Alt+': empty token in the shortcut");
}

}  // namespace
}  // namespace kavo::desktop
