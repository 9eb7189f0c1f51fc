// Shortcut texts: which texts are shortcuts and the one canonical text of each.
//
// Tokens are separated by "+", trimmed and compared without regard to letter case: any number of
// modifiers, then exactly one key, which must be the last token. The canonical text is the
// modifiers present as "shift+", "control+", "alt+", "super+" in that order, then the key's
// UI Events code name: Alt+Shift+S becomes shift+alt+KeyS.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kavo::desktop {

struct Shortcut {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool super = false;
    std::string code;  // the key's code name: KeyS, Digit1, F5, Space, ...

    bool operator==(const Shortcut&) const = default;
};

// A parsed shortcut, or the parse error's display text.
Result<Shortcut> parse_shortcut(std::string_view text);

// The canonical text of a shortcut.
std::string display_shortcut(const Shortcut& shortcut);

struct ShortcutCheck {
    std::optional<std::string> canonical;  // set when the text is accepted
    std::string message;                   // otherwise the refusal
};

// The canonical text of a shortcut text, or the message that refuses it.
ShortcutCheck validate_shortcut(std::string_view text);

}  // namespace kavo::desktop
