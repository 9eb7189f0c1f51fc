// Typed reading of parsed JSON values: the one reader of the engine's answers, the command
// arguments, the lister's output and the desktop shell's files.
//
// A text needs a JSON string, a bool true or false; an integer field needs a number written as
// an integer within the type's range; a floating-point field takes any number; an optional
// takes null as none. Records (types with RecordTraits) read from an object, whose keys are
// matched exactly and unknown keys skipped, or from an array holding the values in declared
// order. By default every field is required and an array holds them all; the read policy may
// let fields be left out, and words the faults.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/result.h"
#include "json/parser.h"

namespace kavo {

// Specialised for each record: `name` ("SearchResult") and `fields()`, a tuple of Field.
template <typename R>
struct RecordTraits;

template <typename R, typename T>
struct Field {
    std::string_view key;
    T R::*member;
    // Required even where the policy lets fields be left out.
    bool required = false;
};

template <typename R>
concept Record = requires {
    RecordTraits<R>::fields();
};

// A fault met while reading, for the policy to word.
struct ReadFault {
    enum class Kind {
        wrong_type,     // `value` is not of the kind expected
        out_of_range,   // `value` is an integer the type cannot hold, or none of 64 bits
        missing_field,  // `field` is absent from the record `value`
        too_short,      // the record `value` is an array of fewer values than it needs
        too_long,       // the record `value` is an array of more values than its `fields`
    };
    Kind kind;
    const JsonValue& value;
    std::string_view field;     // the field read or missing; empty for a list element or the root
    std::string_view expected;  // "a boolean", "u32", "an array", "struct SearchResult"
    bool integer = false;       // `expected` is an integer type
    size_t fields = 0;          // for lengths: the record's field count
};

struct ReadPolicy {
    // A field not marked required may be left out: it keeps the record's default, and an array
    // may end before it (it may never run long).
    bool fields_optional = false;
    // Words a fault; null words it as "invalid type: integer `-1`, expected u64" and the like,
    // followed by the fault's position.
    std::string (*word)(const JsonDocument& doc, const ReadFault& fault) = nullptr;
};

// Where a value is read: the document, the policy, and the field whose value it is.
struct Reading {
    const JsonDocument& doc;
    const ReadPolicy& policy;
    std::string_view field = {};

    Reading at_field(std::string_view key) const { return {doc, policy, key}; }
    Result<void> fail(const ReadFault& fault) const;
};

Result<void> read_value(const Reading& in, const JsonValue& v, std::string& out);
Result<void> read_value(const Reading& in, const JsonValue& v, bool& out);
Result<void> read_value(const Reading& in, const JsonValue& v, int32_t& out);
Result<void> read_value(const Reading& in, const JsonValue& v, uint32_t& out);
Result<void> read_value(const Reading& in, const JsonValue& v, uint64_t& out);
Result<void> read_value(const Reading& in, const JsonValue& v, int64_t& out);
Result<void> read_value(const Reading& in, const JsonValue& v, double& out);
template <typename T>
Result<void> read_value(const Reading& in, const JsonValue& v, std::optional<T>& out);
template <typename T>
Result<void> read_value(const Reading& in, const JsonValue& v, std::vector<T>& out);
template <Record R>
Result<void> read_value(const Reading& in, const JsonValue& v, R& out);

template <typename T>
Result<void> read_value(const Reading& in, const JsonValue& v, std::optional<T>& out) {
    if (v.kind == JsonValue::Kind::null) {
        out.reset();
        return {};
    }
    T value{};
    if (Result<void> r = read_value(in, v, value); !r) return r;
    out = std::move(value);
    return {};
}

// A list: the first element that fails fails the whole list.
template <typename T>
Result<void> read_value(const Reading& in, const JsonValue& v, std::vector<T>& out) {
    if (v.kind != JsonValue::Kind::array) {
        return in.fail({ReadFault::Kind::wrong_type, v, in.field, "an array"});
    }
    const Reading element = in.at_field({});
    std::vector<T> list;
    for (const JsonValue& item : v.items) {
        T value{};
        if (Result<void> r = read_value(element, item, value); !r) return r;
        list.push_back(std::move(value));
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
Result<void> read_value(const Reading& in, const JsonValue& v, R& out) {
    constexpr size_t count = std::tuple_size_v<decltype(RecordTraits<R>::fields())>;
    const std::string expected = "struct " + std::string(RecordTraits<R>::name);
    const auto required = [&](const auto& field) {
        return field.required || !in.policy.fields_optional;
    };
    R record{};
    Result<void> result;
    if (v.kind == JsonValue::Kind::object) {
        std::array<bool, count> seen{};
        for (const auto& [key, value] : v.members) {
            for_each_field<R>([&](size_t i, const auto& field) {
                if (!result || seen[i] || field.key != key) return;
                seen[i] = true;
                result = read_value(in.at_field(field.key), value, record.*field.member);
            });
            if (!result) return result;
        }
        for_each_field<R>([&](size_t i, const auto& field) {
            if (result && !seen[i] && required(field))
                result = in.fail({ReadFault::Kind::missing_field, v, field.key, expected});
        });
        if (!result) return result;
    } else if (v.kind == JsonValue::Kind::array) {
        size_t needed = 0;
        for_each_field<R>([&](size_t i, const auto& field) {
            if (required(field)) needed = i + 1;
        });
        if (v.items.size() > count) {
            return in.fail({ReadFault::Kind::too_long, v, in.field, expected, false, count});
        }
        if (v.items.size() < needed) {
            return in.fail({ReadFault::Kind::too_short, v, in.field, expected, false, count});
        }
        for_each_field<R>([&](size_t i, const auto& field) {
            if (result && i < v.items.size())
                result = read_value(in.at_field(field.key), v.items[i], record.*field.member);
        });
        if (!result) return result;
    } else {
        return in.fail({ReadFault::Kind::wrong_type, v, in.field, expected});
    }
    out = std::move(record);
    return {};
}

// Parses `json` strictly and reads it as T.
template <typename T>
Result<T> read_json(std::string_view json, const ReadPolicy& policy = {}) {
    Result<JsonDocument> doc = JsonDocument::parse(json);
    if (!doc) return Failure{doc.error()};
    T value{};
    if (Result<void> r = read_value(Reading{doc.value(), policy}, doc.value().root(), value); !r) {
        return Failure{r.error()};
    }
    return value;
}

}  // namespace kavo
