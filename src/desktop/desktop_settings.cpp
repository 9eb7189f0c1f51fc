#include "desktop/desktop_settings.h"

#include <cctype>

#include "base/text.h"
#include "desktop/shortcut_text.h"
#include "json/record_reader.h"
#include "json/record_writer.h"

namespace kavo {

template <>
struct RecordTraits<desktop::DesktopSettings> {
    static constexpr std::string_view name = "DesktopSettings";
    static constexpr auto fields() {
        using R = desktop::DesktopSettings;
        return std::make_tuple(Field<R, bool>{"backgroundModeEnabled", &R::backgroundModeEnabled},
                               Field<R, bool>{"shortcutEnabled", &R::shortcutEnabled},
                               Field<R, std::string>{"shortcut", &R::shortcut},
                               Field<R, bool>{"rememberWindowBounds", &R::rememberWindowBounds});
    }
};

template <>
struct RecordTraits<desktop::FullWindowLayoutSnapshot> {
    static constexpr std::string_view name = "FullWindowLayoutSnapshot";
    static constexpr auto fields() {
        using R = desktop::FullWindowLayoutSnapshot;
        return std::make_tuple(Field<R, int32_t>{"x", &R::x, true},
                               Field<R, int32_t>{"y", &R::y, true},
                               Field<R, uint32_t>{"width", &R::width, true},
                               Field<R, uint32_t>{"height", &R::height, true},
                               Field<R, bool>{"maximized", &R::maximized, true});
    }
};

template <>
struct RecordTraits<desktop::PersistedDesktopState> {
    static constexpr std::string_view name = "PersistedDesktopState";
    static constexpr auto fields() {
        using R = desktop::PersistedDesktopState;
        return std::make_tuple(
            Field<R, desktop::DesktopSettings>{"settings", &R::settings, true},
            Field<R, std::optional<desktop::FullWindowLayoutSnapshot>>{"lastFullWindowLayout",
                                                                       &R::lastFullWindowLayout},
            Field<R, std::optional<desktop::WindowMode>>{"lastWindowMode", &R::lastWindowMode});
    }
};

}  // namespace kavo

namespace kavo::desktop {

// "full" or "quick", or an object of that one key with a null value.
Result<void> read_value(const Reading&, const JsonValue& value, WindowMode& out) {
    const auto mode_of = [](const std::string& text) -> std::optional<WindowMode> {
        if (text == "full") return WindowMode::full;
        if (text == "quick") return WindowMode::quick;
        return std::nullopt;
    };
    std::optional<WindowMode> mode;
    if (value.kind == JsonValue::Kind::string) mode = mode_of(value.text);
    if (value.kind == JsonValue::Kind::object && value.members.size() == 1 &&
        value.members[0].second.kind == JsonValue::Kind::null)
        mode = mode_of(value.members[0].first);
    if (!mode) return Failure{"unknown variant for WindowMode, expected `full` or `quick`"};
    out = *mode;
    return {};
}

Json to_json_value(WindowMode mode) { return window_mode_text(mode); }

namespace {

// The settings file's fault texts: they name the field and carry no position.
std::string word_fault(const JsonDocument&, const ReadFault& fault) {
    const std::string field(fault.field);
    const std::string expected(fault.expected);
    const std::string found = fault.value.describe();
    switch (fault.kind) {
        case ReadFault::Kind::wrong_type:
            if (fault.integer)
                return "invalid type for " + field + ": " + found + ", expected an integer";
            // A record of another kind is named by its type alone, unless it is null.
            if (expected.starts_with("struct ") &&
                (field.empty() || fault.value.kind != JsonValue::Kind::null))
                return "invalid type: " + found + ", expected " + expected;
            return "invalid type for " + field + ": " + found + ", expected " + expected;
        case ReadFault::Kind::out_of_range:
            if (fault.value.number == JsonValue::Number::other)
                return "invalid type for " + field + ": " + found + ", expected an integer";
            return "invalid value for " + field + ": out of range";
        case ReadFault::Kind::missing_field: return "missing field `" + field + "`";
        case ReadFault::Kind::too_short:
        case ReadFault::Kind::too_long:
            return "invalid length " + std::to_string(fault.value.items.size()) + " for " +
                   expected + ", expected " + std::to_string(fault.fields) + " fields";
    }
    return "invalid value for " + field;
}

// Every settings field and both optional fields of the state may be left out.
constexpr ReadPolicy kSettingsFile{true, word_fault};

bool is_alt_space(std::string_view trimmed) {
    std::string lower(trimmed);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "alt+space";
}

}  // namespace

const char* window_mode_text(WindowMode mode) {
    return mode == WindowMode::quick ? "quick" : "full";
}

Result<PersistedDesktopState> read_persisted_desktop_state(std::string_view text) {
    return read_json<PersistedDesktopState>(text, kSettingsFile);
}

Result<DesktopSettings> read_desktop_settings_json(std::string_view text) {
    return read_json<DesktopSettings>(text, kSettingsFile);
}

std::string desktop_settings_json(const DesktopSettings& settings) { return write_json(settings); }

std::string persisted_desktop_state_json(const PersistedDesktopState& state) {
    return write_json_pretty(state);
}

DesktopSettings normalize_desktop_settings(DesktopSettings settings) {
    const std::string trimmed = trim_white_space(settings.shortcut);
    if (!settings.backgroundModeEnabled && !settings.shortcutEnabled && is_alt_space(trimmed))
        return DesktopSettings{};
    if (trimmed.empty() || is_alt_space(trimmed)) {
        settings.shortcut = kDefaultShortcut;
    } else {
        const ShortcutCheck check = validate_shortcut(trimmed);
        settings.shortcut = check.canonical.value_or(kDefaultShortcut);
    }
    return settings;
}

}  // namespace kavo::desktop
