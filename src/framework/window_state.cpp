/*
 * Keeps each window's position, size and maximized flag in a JSON file keyed by window label.
 * window_created records labels that pass the filter and restores them at once unless they are
 * excluded. save merges the tracked windows' live geometry into what the file already holds, and
 * restore applies one label's entry through place_window. The file is read afresh on every save
 * and restore, so entries for labels not tracked now are carried through unchanged.
 */
#include "framework/window_state.h"

#include <nlohmann/json.hpp>

#include "base/own_file.h"
#include "json/record_reader.h"

namespace kavo {

template <>
struct RecordTraits<framework::SavedWindowState> {
    // The keys match those save writes, so a saved entry reads back into the same fields.
    static constexpr std::string_view name = "SavedWindowState";
    static constexpr auto fields() {
        using R = framework::SavedWindowState;
        return std::make_tuple(Field<R, int32_t>{"x", &R::x}, Field<R, int32_t>{"y", &R::y},
                               Field<R, uint32_t>{"width", &R::width},
                               Field<R, uint32_t>{"height", &R::height},
                               Field<R, bool>{"maximized", &R::maximized});
    }
};

}  // namespace kavo

namespace kavo::framework {

using nlohmann::json;

WindowStateService::WindowStateService(std::filesystem::path file, WindowStateOptions options,
                                       FindWindow find)
    : file_(std::move(file)), options_(std::move(options)), find_(std::move(find)) {}

void WindowStateService::window_created(windowing::Window& window) {
    // Windows the filter rejects are neither tracked nor restored; a failed restore is ignored.
    if (options_.filter && !options_.filter(window.label())) return;
    tracked_.insert(window.label());
    if (!options_.no_restore_on_create.contains(window.label())) (void)restore(window);
}

Result<std::map<std::string, SavedWindowState>> WindowStateService::read() const {
    std::map<std::string, SavedWindowState> states;
    const Result<std::optional<std::string>> text = read_own_file(file_);
    if (!text) return Failure{"Cannot read " + file_.string() + ": " + text.error()};
    // A missing file gives an empty map rather than a failure.
    if (!text.value()) return states;
    const Result<JsonDocument> document = JsonDocument::parse(*text.value());
    if (!document || document.value().root().kind != JsonValue::Kind::object)
        return Failure{"The window-state file is not a JSON object"};
    const ReadPolicy strict;
    const Reading reading{document.value(), strict};
    for (const auto& [label, entry] : document.value().root().members) {
        // An entry of another form is not ours to read; it is left out.
        SavedWindowState state;
        if (read_value(reading, entry, state)) states[label] = state;
    }
    return states;
}

Result<> WindowStateService::save() {
    auto states = read();
    // An unreadable or malformed file starts from an empty map, so the write below replaces its
    // contents with the tracked windows alone.
    std::map<std::string, SavedWindowState> merged = states ? states.value() : decltype(merged){};
    for (const auto& label : tracked_) {
        windowing::Window* window = find_(label);
        // A tracked window that can no longer be found keeps its last saved entry.
        if (!window) continue;
        auto maximized = window->is_maximized();
        // Any failed query returns before anything is written, leaving the file as it was.
        if (!maximized) return Failure{maximized.error()};
        // The entry starts from the stored one, or a default for a label never saved, so a
        // maximized window keeps its earlier geometry.
        SavedWindowState state = merged[label];
        state.maximized = maximized.value();
        // A maximized window keeps the size and position it had before.
        if (!state.maximized) {
            auto position = window->outer_position();
            if (!position) return Failure{position.error()};
            auto size = window->inner_size();
            if (!size) return Failure{size.error()};
            state.x = position.value().x;
            state.y = position.value().y;
            state.width = size.value().width;
            state.height = size.value().height;
        }
        merged[label] = state;
    }
    json root = json::object();
    for (const auto& [label, s] : merged) {
        root[label] = {{"x", s.x},
                       {"y", s.y},
                       {"width", s.width},
                       {"height", s.height},
                       {"maximized", s.maximized}};
    }
    std::error_code error;
    // Parent folders are created first; folders that already exist report no error.
    std::filesystem::create_directories(file_.parent_path(), error);
    if (error) return Failure{"Cannot write " + file_.string() + ": " + error.message()};
    return write_own_file(file_, root.dump(2));
}

Result<bool> WindowStateService::restore(windowing::Window& window) {
    auto states = read();
    if (!states) return Failure{states.error()};
    auto it = states.value().find(window.label());
    // false means this label has no entry, which is not a failure.
    if (it == states.value().end()) return false;
    const SavedWindowState& s = it->second;
    // Unmaximizing first makes the placement set the normal geometry, which a later unmaximize
    // returns to; a failed is_maximized query skips this step.
    if (auto maximized = window.is_maximized(); maximized && maximized.value()) {
        if (auto done = window.unmaximize(); !done) return Failure{done.error()};
    }
    windowing::PhysicalSize size{s.width, s.height};
    // A zero width or height keeps the window's current size.
    if (size.width == 0 || size.height == 0) {
        auto current = window.inner_size();
        if (!current) return Failure{current.error()};
        size = current.value();
    }
    if (auto done = windowing::place_window(window, {s.x, s.y}, size); !done)
        return Failure{done.error()};
    if (s.maximized) {
        if (auto done = window.maximize(); !done) return Failure{done.error()};
    }
    return true;
}

}  // namespace kavo::framework
