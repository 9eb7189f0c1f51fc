#include "desktop/x11/key_symbols.h"

namespace kavo::desktop::x11 {
namespace {

struct Named {
    const char* code;
    uint32_t keysym;
};

constexpr Named kNamed[] = {
    {"Space", 0x20},
    {"Enter", 0xff0d},
    {"Tab", 0xff09},
    {"Backspace", 0xff08},
    {"Escape", 0xff1b},
    {"Delete", 0xffff},
    {"Insert", 0xff63},
    {"Home", 0xff50},
    {"End", 0xff57},
    {"PageUp", 0xff55},
    {"PageDown", 0xff56},
    {"ArrowLeft", 0xff51},
    {"ArrowUp", 0xff52},
    {"ArrowRight", 0xff53},
    {"ArrowDown", 0xff54},
    {"CapsLock", 0xffe5},
    {"NumLock", 0xff7f},
    {"ScrollLock", 0xff14},
    {"PrintScreen", 0xff61},
    {"Pause", 0xff13},
    {"ContextMenu", 0xff67},
    {"NumpadAdd", 0xffab},
    {"NumpadSubtract", 0xffad},
    {"NumpadMultiply", 0xffaa},
    {"NumpadDivide", 0xffaf},
    {"NumpadDecimal", 0xffae},
    {"NumpadEnter", 0xff8d},
    {"NumpadEqual", 0xffbd},
    {"Backquote", 0x60},
    {"Minus", 0x2d},
    {"Equal", 0x3d},
    {"BracketLeft", 0x5b},
    {"BracketRight", 0x5d},
    {"Backslash", 0x5c},
    {"Semicolon", 0x3b},
    {"Quote", 0x27},
    {"Comma", 0x2c},
    {"Period", 0x2e},
    {"Slash", 0x2f},
    {"AudioVolumeUp", 0x1008ff13},
    {"AudioVolumeDown", 0x1008ff11},
    {"AudioVolumeMute", 0x1008ff12},
    {"MediaPlayPause", 0x1008ff14},
    {"MediaStop", 0x1008ff15},
    {"MediaTrackNext", 0x1008ff17},
    {"MediaTrackPrevious", 0x1008ff16},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<uint32_t> keysym_of_code(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<uint32_t>('a' + (code[3] - 'A'));
    if (code.size() == 6 && code.starts_with("Digit") && is_digit(code[5]))
        return static_cast<uint32_t>(code[5]);
    if (code.size() == 7 && code.starts_with("Numpad") && is_digit(code[6]))
        return 0xffb0u + static_cast<uint32_t>(code[6] - '0');
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && is_digit(code[1]) &&
        (code.size() == 2 || is_digit(code[2]))) {
        const int n = code.size() == 2 ? code[1] - '0' : (code[1] - '0') * 10 + (code[2] - '0');
        if (n >= 1 && n <= 24) return 0xffbeu + static_cast<uint32_t>(n - 1);
        return std::nullopt;
    }
    for (const Named& named : kNamed)
        if (code == named.code) return named.keysym;
    return std::nullopt;
}

}  // namespace kavo::desktop::x11
