// Writing values as JSON, for the page and the desktop shell's files: records as objects with
// their keys in declared order, lists as arrays, an absent optional and a non-finite number as
// null.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "json/record_reader.h"

namespace kavo {

using Json = nlohmann::ordered_json;

inline Json to_json_value(const std::string& v) { return v; }
inline Json to_json_value(bool v) { return v; }
inline Json to_json_value(int32_t v) { return v; }
inline Json to_json_value(uint32_t v) { return v; }
inline Json to_json_value(uint64_t v) { return v; }
inline Json to_json_value(int64_t v) { return v; }
inline Json to_json_value(double v) { return v; }

template <typename T>
Json to_json_value(const std::optional<T>& v);
template <typename T>
Json to_json_value(const std::vector<T>& list);
template <Record R>
Json to_json_value(const R& record);

template <typename T>
Json to_json_value(const std::optional<T>& v) {
    return v ? to_json_value(*v) : Json(nullptr);
}

template <typename T>
Json to_json_value(const std::vector<T>& list) {
    Json array = Json::array();
    for (const T& item : list) array.push_back(to_json_value(item));
    return array;
}

template <Record R>
Json to_json_value(const R& record) {
    Json object = Json::object();
    for_each_field<R>([&](size_t, const auto& field) {
        object[std::string(field.key)] = to_json_value(record.*field.member);
    });
    return object;
}

// Compact JSON text; invalid UTF-8 in a text is written as U+FFFD.
inline std::string dump_json(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <typename T>
std::string write_json(const T& value) {
    return dump_json(to_json_value(value));
}

// The pretty form: one member or element a line, two blanks a level, no final line break.
template <typename T>
std::string write_json_pretty(const T& value) {
    return to_json_value(value).dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kavo
