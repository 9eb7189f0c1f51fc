#include "framework/window_state.h"

#include <QSaveFile>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "json/record_reader.h"

namespace kavo {

template <>
struct RecordTraits<framework::SavedWindowState> {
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
    if (options_.filter && !options_.filter(window.label())) return;
    tracked_.insert(window.label());
    if (!options_.no_restore_on_create.contains(window.label())) (void)restore(window);
}

Result<std::map<std::string, SavedWindowState>> WindowStateService::read() const {
    std::map<std::string, SavedWindowState> states;
    std::ifstream in(file_);
    if (!in) return states;
    std::stringstream text;
    text << in.rdbuf();
    const Result<JsonDocument> document = JsonDocument::parse(text.str());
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
    std::map<std::string, SavedWindowState> merged = states ? states.value() : decltype(merged){};
    for (const auto& label : tracked_) {
        windowing::Window* window = find_(label);
        if (!window) continue;
        auto maximized = window->is_maximized();
        if (!maximized) return Failure{maximized.error()};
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
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    QSaveFile out(QString::fromStdString(file_.string()));
    std::string text = root.dump(2);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) < 0 ||
        !out.commit()) {
        return Failure{"Failed to write " + file_.string() + ": " +
                       out.errorString().toStdString()};
    }
    return {};
}

Result<> WindowStateService::restore(windowing::Window& window) {
    auto states = read();
    if (!states) return Failure{states.error()};
    auto it = states.value().find(window.label());
    if (it == states.value().end()) return Failure{"No saved state for window " + window.label()};
    const SavedWindowState& s = it->second;
    if (auto maximized = window.is_maximized(); maximized && maximized.value()) {
        if (auto done = window.unmaximize(); !done) return done;
    }
    if (s.width > 0 && s.height > 0) {
        if (auto done = window.set_size(windowing::PhysicalSize{s.width, s.height}); !done)
            return done;
    }
    if (auto done = window.set_position(windowing::PhysicalPosition{s.x, s.y}); !done) return done;
    if (s.maximized) return window.maximize();
    return {};
}

}  // namespace kavo::framework
