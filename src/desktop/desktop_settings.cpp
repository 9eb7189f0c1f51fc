#include "desktop/desktop_settings.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "base/text.h"
#include "commands/json_strict.h"
#include "desktop/shortcut_text.h"

namespace kavo::desktop {
namespace {

using commands::JsonDocument;
using commands::JsonValue;
using Kind = JsonValue::Kind;

struct ReadError {
    std::string text;
};

// One field of a record: its name and how to read its value.
struct Field {
    const char* name;
    std::function<void(const JsonValue&)> read;
};

void expect(const JsonValue& value, Kind kind, const char* field, const char* wanted) {
    if (value.kind != kind)
        throw ReadError{std::string("invalid type for ") + field + ": " + value.describe() +
                        ", expected " + wanted};
}

// Reads a record in object or array form; `required` fields must all be present.
void read_record(const JsonValue& value, const char* record, const std::vector<Field>& fields,
                 bool required) {
    if (value.kind == Kind::array) {
        if (value.items.size() > fields.size() || (required && value.items.size() != fields.size()))
            throw ReadError{std::string("invalid length ") + std::to_string(value.items.size()) +
                            " for " + record + ", expected " + std::to_string(fields.size()) +
                            " fields"};
        for (size_t i = 0; i < value.items.size(); ++i) fields[i].read(value.items[i]);
        return;
    }
    if (value.kind != Kind::object)
        throw ReadError{std::string("invalid type: ") + value.describe() + ", expected " + record};
    std::set<std::string> seen;
    for (const auto& [key, member] : value.members) {
        for (const Field& field : fields) {
            if (key != field.name) continue;
            if (!seen.insert(key).second) throw ReadError{"duplicate field `" + key + "`"};
            field.read(member);
        }
    }
    if (required)
        for (const Field& field : fields)
            if (!seen.contains(field.name))
                throw ReadError{std::string("missing field `") + field.name + "`"};
}

Field bool_field(const char* name, bool& out) {
    return {name, [name, &out](const JsonValue& v) {
                expect(v, Kind::boolean, name, "a boolean");
                out = v.boolean;
            }};
}

template <typename T>
Field integer_field(const char* name, T& out) {
    return {name, [name, &out](const JsonValue& v) {
                using Number = JsonValue::Number;
                const bool negative = v.number == Number::negative_integer;
                if (v.kind != Kind::number || !v.integer_literal || v.number == Number::other)
                    throw ReadError{std::string("invalid type for ") + name + ": " + v.describe() +
                                    ", expected an integer"};
                const bool fits =
                    negative
                        ? v.signed_value >= static_cast<int64_t>(std::numeric_limits<T>::min())
                        : v.unsigned_value <= static_cast<uint64_t>(std::numeric_limits<T>::max());
                if (!fits)
                    throw ReadError{std::string("invalid value for ") + name + ": out of range"};
                out = negative ? static_cast<T>(v.signed_value) : static_cast<T>(v.unsigned_value);
            }};
}

DesktopSettings read_settings(const JsonValue& value) {
    DesktopSettings settings;
    read_record(value, "struct DesktopSettings",
                {bool_field("backgroundModeEnabled", settings.backgroundModeEnabled),
                 bool_field("shortcutEnabled", settings.shortcutEnabled),
                 {"shortcut",
                  [&](const JsonValue& v) {
                      expect(v, Kind::string, "shortcut", "a string");
                      settings.shortcut = v.text;
                  }},
                 bool_field("rememberWindowBounds", settings.rememberWindowBounds)},
                false);
    return settings;
}

FullWindowLayoutSnapshot read_snapshot(const JsonValue& value) {
    FullWindowLayoutSnapshot s;
    read_record(value, "struct FullWindowLayoutSnapshot",
                {integer_field("x", s.x), integer_field("y", s.y), integer_field("width", s.width),
                 integer_field("height", s.height), bool_field("maximized", s.maximized)},
                true);
    return s;
}

WindowMode read_mode(const JsonValue& value) {
    const auto mode_of = [](const std::string& text) -> std::optional<WindowMode> {
        if (text == "full") return WindowMode::full;
        if (text == "quick") return WindowMode::quick;
        return std::nullopt;
    };
    if (value.kind == Kind::string)
        if (auto mode = mode_of(value.text)) return *mode;
    if (value.kind == Kind::object && value.members.size() == 1 &&
        value.members[0].second.kind == Kind::null)
        if (auto mode = mode_of(value.members[0].first)) return *mode;
    throw ReadError{"unknown variant for WindowMode, expected `full` or `quick`"};
}

template <typename Record, typename Read>
Result<Record> read_text(std::string_view text, Read read) {
    auto document = JsonDocument::parse(text);
    if (!document) return Failure{document.error()};
    try {
        return read(document.value().root());
    } catch (const ReadError& error) {
        return Failure{error.text};
    }
}

nlohmann::ordered_json settings_value(const DesktopSettings& s) {
    return {{"backgroundModeEnabled", s.backgroundModeEnabled},
            {"shortcutEnabled", s.shortcutEnabled},
            {"shortcut", s.shortcut},
            {"rememberWindowBounds", s.rememberWindowBounds}};
}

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
    return read_text<PersistedDesktopState>(text, [](const JsonValue& value) {
        PersistedDesktopState state;
        read_record(value, "struct PersistedDesktopState",
                    {{"settings",
                      [&](const JsonValue& v) {
                          if (v.kind == Kind::null)
                              throw ReadError{
                                  "invalid type for settings: null, expected struct "
                                  "DesktopSettings"};
                          state.settings = read_settings(v);
                      }},
                     {"lastFullWindowLayout",
                      [&](const JsonValue& v) {
                          if (v.kind != Kind::null) state.lastFullWindowLayout = read_snapshot(v);
                      }},
                     {"lastWindowMode",
                      [&](const JsonValue& v) {
                          if (v.kind != Kind::null) state.lastWindowMode = read_mode(v);
                      }}},
                    false);
        // `settings` is required: a bare settings object is read by the bare form instead.
        if (value.kind == Kind::object &&
            std::none_of(value.members.begin(), value.members.end(),
                         [](const auto& member) { return member.first == "settings"; }))
            throw ReadError{"missing field `settings`"};
        if (value.kind == Kind::array && value.items.empty())
            throw ReadError{"invalid length 0 for struct PersistedDesktopState"};
        return state;
    });
}

Result<DesktopSettings> read_desktop_settings_json(std::string_view text) {
    return read_text<DesktopSettings>(text, read_settings);
}

std::string desktop_settings_json(const DesktopSettings& settings) {
    return settings_value(settings).dump();
}

std::string persisted_desktop_state_json(const PersistedDesktopState& state) {
    nlohmann::ordered_json out;
    out["settings"] = settings_value(state.settings);
    out["lastFullWindowLayout"] = nullptr;
    if (const auto& s = state.lastFullWindowLayout)
        out["lastFullWindowLayout"] = {{"x", s->x},
                                       {"y", s->y},
                                       {"width", s->width},
                                       {"height", s->height},
                                       {"maximized", s->maximized}};
    out["lastWindowMode"] = nullptr;
    if (state.lastWindowMode) out["lastWindowMode"] = window_mode_text(*state.lastWindowMode);
    return out.dump(2);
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
