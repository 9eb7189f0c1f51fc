// Typed reading of strict JSON values: one rule set for engine records and command arguments.
//
// A text needs a JSON string, a bool true or false; an unsigned or signed integer field needs a
// number written as an integer within the type's range; a floating-point field takes any number.
// null is accepted nowhere. Records (types with RecordTraits) read from an object, whose keys are
// matched exactly, unknown keys skipped and every field required, or from an array holding the
// values in declared order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "commands/json_strict.h"
#include "base/result.h"

namespace kavo::commands {

// Specialised for each record: `name` ("SearchResult") and `fields()`, a tuple of Field.
template <typename R>
struct RecordTraits;

template <typename R, typename T>
struct Field {
    std::string_view key;
    T R::*member;
};

template <typename R>
concept Record = requires {
    RecordTraits<R>::fields();
};

Result<void> read_value(const JsonDocument& doc, const JsonValue& v, std::string& out);
Result<void> read_value(const JsonDocument& doc, const JsonValue& v, bool& out);
Result<void> read_value(const JsonDocument& doc, const JsonValue& v, uint32_t& out);
Result<void> read_value(const JsonDocument& doc, const JsonValue& v, uint64_t& out);
Result<void> read_value(const JsonDocument& doc, const JsonValue& v, int64_t& out);
Result<void> read_value(const JsonDocument& doc, const JsonValue& v, double& out);

template <Record R>
Result<void> read_value(const JsonDocument& doc, const JsonValue& v, R& out);

// A list: the first element that fails fails the whole list.
template <typename T>
Result<void> read_value(const JsonDocument& doc, const JsonValue& v, std::vector<T>& out) {
    if (v.kind != JsonValue::Kind::array) {
        return Failure{doc.fault("invalid type: " + v.describe() + ", expected an array", v)};
    }
    std::vector<T> list;
    for (const JsonValue& item : v.items) {
        T element{};
        if (Result<void> r = read_value(doc, item, element); !r) return r;
        list.push_back(std::move(element));
    }
    out = std::move(list);
    return {};
}

// Calls f(index, field) for each field of R in declared order.
template <Record R, typename F>
void for_each_field(F&& f) {
    constexpr auto fields = RecordTraits<R>::fields();
    [&]<size_t... I>(std::index_sequence<I...>) { (f(I, std::get<I>(fields)), ...); }
    (std::make_index_sequence<std::tuple_size_v<decltype(fields)>>{});
}

template <Record R>
Result<void> read_value(const JsonDocument& doc, const JsonValue& v, R& out) {
    constexpr size_t count = std::tuple_size_v<decltype(RecordTraits<R>::fields())>;
    const std::string expected = "struct " + std::string(RecordTraits<R>::name);
    R record{};
    Result<void> result;
    if (v.kind == JsonValue::Kind::object) {
        std::array<bool, count> seen{};
        for (const auto& [key, value] : v.members) {
            for_each_field<R>([&](size_t i, const auto& field) {
                if (!result || seen[i] || field.key != key) return;
                seen[i] = true;
                result = read_value(doc, value, record.*field.member);
            });
            if (!result) return result;
        }
        std::string missing;
        for_each_field<R>([&](size_t i, const auto& field) {
            if (missing.empty() && !seen[i]) missing = field.key;
        });
        if (!missing.empty()) return Failure{doc.fault("missing field `" + missing + "`", v)};
    } else if (v.kind == JsonValue::Kind::array) {
        if (v.items.size() < count) {
            return Failure{doc.fault("invalid length " + std::to_string(v.items.size()) +
                                         ", expected " + expected + " with " +
                                         std::to_string(count) + " elements",
                                     v)};
        }
        if (v.items.size() > count)
            return Failure{doc.fault("trailing characters", v.items[count])};
        for_each_field<R>([&](size_t i, const auto& field) {
            if (result) result = read_value(doc, v.items[i], record.*field.member);
        });
        if (!result) return result;
    } else {
        return Failure{doc.fault("invalid type: " + v.describe() + ", expected " + expected, v)};
    }
    out = std::move(record);
    return {};
}

// Parses `json` strictly and reads it as T.
template <typename T>
Result<T> read_json(std::string_view json) {
    Result<JsonDocument> doc = JsonDocument::parse(json);
    if (!doc) return Failure{doc.error()};
    T value{};
    if (Result<void> r = read_value(doc.value(), doc.value().root(), value); !r) {
        return Failure{r.error()};
    }
    return value;
}

}  // namespace kavo::commands
