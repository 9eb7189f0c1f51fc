/*
 * Parses shortcut texts into modifier flags plus one key code, and prints them back in one
 * canonical order. Each '+'-separated token is trimmed, and modifier words set flags. The first
 * other token is turned into a code name by key_code, and any token after it is refused.
 * validate_shortcut wraps the parse for user input: it adds the empty and Alt+Space refusals and
 * turns failures into messages.
 */
#include "desktop/shortcut_text.h"

#include <cctype>

#include "base/text.h"

namespace kavo::desktop {
namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    // Converted through unsigned char because std::toupper is undefined for negative char values
    // other than EOF.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) { return upper(a) == upper(b); }

struct Punctuation {
    char symbol;
    const char* code;
};
// Single characters that name a punctuation key, with their code names.
constexpr Punctuation kPunctuation[] = {
    {'`', "Backquote"},    {'-', "Minus"},      {'=', "Equal"},     {'[', "BracketLeft"},
    {']', "BracketRight"}, {'\\', "Backslash"}, {';', "Semicolon"}, {'\'', "Quote"},
    {',', "Comma"},        {'.', "Period"},     {'/', "Slash"},
};

// Code names accepted as they are, plus a few common spellings of them.
constexpr const char* kCodeNames[] = {
    "Space",
    "Enter",
    "Tab",
    "Backspace",
    "Escape",
    "Delete",
    "Insert",
    "Home",
    "End",
    "PageUp",
    "PageDown",
    "ArrowUp",
    "ArrowDown",
    "ArrowLeft",
    "ArrowRight",
    "CapsLock",
    "NumLock",
    "ScrollLock",
    "PrintScreen",
    "Pause",
    "ContextMenu",
    "NumpadAdd",
    "NumpadSubtract",
    "NumpadMultiply",
    "NumpadDivide",
    "NumpadDecimal",
    "NumpadEnter",
    "NumpadEqual",
    "Backquote",
    "Minus",
    "Equal",
    "BracketLeft",
    "BracketRight",
    "Backslash",
    "Semicolon",
    "Quote",
    "Comma",
    "Period",
    "Slash",
    "AudioVolumeUp",
    "AudioVolumeDown",
    "AudioVolumeMute",
    "MediaPlayPause",
    "MediaStop",
};

struct Alias {
    const char* word;
    const char* code;
};
// Matched exactly against the already uppercased token, so the words must stay uppercase here.
constexpr Alias kAliases[] = {
    {"ESC", "Escape"},
    {"RETURN", "Enter"},
    {"UP", "ArrowUp"},
    {"DOWN", "ArrowDown"},
    {"LEFT", "ArrowLeft"},
    {"RIGHT", "ArrowRight"},
    {"DEL", "Delete"},
    {"MEDIATRACKNEXT", "MediaTrackNext"},
    {"MEDIATRACKPREVIOUS", "MediaTrackPrevious"},
};

// Expects a non-empty token, since word[0] is read. The order of checks matters: a single
// character is treated as a letter, digit or punctuation, so a lone F gives KeyF and never reaches
// the function-key branch.
std::optional<std::string> key_code(std::string_view token) {
    const std::string word = upper(token);
    if (word.size() == 1) {
        const char c = word[0];
        if (c >= 'A' && c <= 'Z') return std::string("Key") + c;
        if (c >= '0' && c <= '9') return std::string("Digit") + c;
        for (const Punctuation& p : kPunctuation)
            if (p.symbol == c) return p.code;
        return std::nullopt;
    }
    // KeyA-style spellings in any case, so "keya" becomes KeyA.
    if (word.size() == 4 && word.starts_with("KEY") && word[3] >= 'A' && word[3] <= 'Z')
        return std::string("Key") + word[3];
    if (word.size() == 6 && word.starts_with("DIGIT") &&
        std::isdigit(static_cast<unsigned char>(word[5])))
        return std::string("Digit") + word[5];
    if (word.size() == 7 && word.starts_with("NUMPAD") &&
        std::isdigit(static_cast<unsigned char>(word[6])))
        return std::string("Numpad") + word[6];
    // Function keys F1 to F24 written in two or three characters. A leading zero is refused, so
    // F05 and F0 fail, F12 gives F12 and F25 fails. A short word starting with F that is not
    // followed by digits is refused here, without reaching the named codes.
    if (word[0] == 'F' && word.size() <= 3) {
        int n = 0;
        for (size_t i = 1; i < word.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(word[i]))) return std::nullopt;
            n = n * 10 + (word[i] - '0');
        }
        if (n >= 1 && n <= 24 && word[1] != '0') return "F" + std::to_string(n);
        return std::nullopt;
    }
    // Names compare in any case but return their own spelling, so "pageup" gives PageUp.
    for (const char* code : kCodeNames)
        if (equals_ignoring_case(word, code)) return code;
    for (const Alias& alias : kAliases)
        if (word == alias.word) return alias.code;
    return std::nullopt;
}

}  // namespace

Result<Shortcut> parse_shortcut(std::string_view text) {
    Shortcut shortcut;
    bool have_key = false;
    size_t start = 0;
    while (true) {
        const size_t plus = text.find('+', start);
        const std::string_view raw = text.substr(
            start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
        const std::string token = trim_white_space(raw);
        // Empty tokens come from a leading, trailing or doubled '+', so "Ctrl+" fails here.
        if (token.empty()) return Failure{"empty token in the shortcut"};
        // The key ends the shortcut, so "S+Shift" fails here because the key is already set.
        if (have_key) return Failure{"unexpected token '" + token + "' after the key"};
        const std::string word = upper(token);
        // Modifier words are checked before key_code. Repeating one just sets the flag again, and
        // "Ctrl+Shift" fails below for want of a key.
        if (word == "SHIFT") {
            shortcut.shift = true;
        } else if (word == "CONTROL" || word == "CTRL" || word == "CMDORCTRL" ||
                   word == "CMDORCONTROL" || word == "COMMANDORCTRL" ||
                   word == "COMMANDORCONTROL") {
            shortcut.control = true;
        } else if (word == "ALT" || word == "OPTION") {
            shortcut.alt = true;
        } else if (word == "SUPER" || word == "COMMAND" || word == "CMD") {
            shortcut.super = true;
        } else if (auto code = key_code(token)) {
            shortcut.code = std::move(*code);
            have_key = true;
        } else {
            return Failure{"unknown key '" + token + "'"};
        }
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    if (!have_key) return Failure{"the shortcut has no key"};
    return shortcut;
}

std::string display_shortcut(const Shortcut& shortcut) {
    std::string text;
    // The fixed order makes different spellings equal: Alt+Shift+S and shift+alt+s both give
    // shift+alt+KeyS.
    if (shortcut.shift) text += "shift+";
    if (shortcut.control) text += "control+";
    if (shortcut.alt) text += "alt+";
    if (shortcut.super) text += "super+";
    return text + shortcut.code;
}

ShortcutCheck validate_shortcut(std::string_view text) {
    const std::string trimmed = trim_white_space(text);
    if (trimmed.empty()) return {std::nullopt, "Shortcut cannot be empty."};
    auto parsed = parse_shortcut(trimmed);
    if (!parsed) return {std::nullopt, "Invalid shortcut '" + trimmed + "': " + parsed.error()};
    std::string canonical = display_shortcut(parsed.value());
    // Compared on the canonical text, so alt+space is refused in any spelling and token order.
    // Combinations with added modifiers, such as Ctrl+Alt+Space, pass.
    if (equals_ignoring_case(canonical, "alt+space"))
        return {std::nullopt,
                "Alt+Space conflicts with the Windows system menu. Choose another shortcut."};
    return {std::move(canonical), {}};
}

}  // namespace kavo::desktop
