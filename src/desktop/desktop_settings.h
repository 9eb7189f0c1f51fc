// The desktop shell's records and their JSON forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kavo::desktop {

enum class WindowMode { full = 0, quick = 1 };
const char* window_mode_text(WindowMode mode);

inline constexpr const char* kDefaultShortcut = "Alt+Shift+S";

struct DesktopSettings {
    bool backgroundModeEnabled = true;
    bool shortcutEnabled = true;
    std::string shortcut = kDefaultShortcut;
    bool rememberWindowBounds = true;

    bool operator==(const DesktopSettings&) const = default;
};

// Physical pixels: the outer frame's position and the inner area's size.
struct FullWindowLayoutSnapshot {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool maximized = false;

    bool operator==(const FullWindowLayoutSnapshot&) const = default;
};

struct PersistedDesktopState {
    DesktopSettings settings;
    std::optional<FullWindowLayoutSnapshot> lastFullWindowLayout;
    std::optional<WindowMode> lastWindowMode;
};

// Readers: an object (unknown keys skipped, a field twice is an error) or an array giving the
// fields by position; the whole text is one JSON value. The error text on failure.
Result<PersistedDesktopState> read_persisted_desktop_state(std::string_view text);
Result<DesktopSettings> read_desktop_settings_json(std::string_view text);

// The settings as a compact JSON object, keys in field order.
std::string desktop_settings_json(const DesktopSettings& settings);
// The whole state in the pretty form: two blanks per level, no final line break.
std::string persisted_desktop_state_json(const PersistedDesktopState& state);

// Settings read from the file, made safe to use: see the rules in the implementation.
DesktopSettings normalize_desktop_settings(DesktopSettings settings);

}  // namespace kavo::desktop
