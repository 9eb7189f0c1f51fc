// The one reader of a command's argument object.
//
// Keys are read in the order the command lists them, and the first that fails ends the call:
// later reads answer defaults and keep the first failure. A required key that is absent, null
// or of the wrong type fails; an optional one that is absent or null takes its default, and of
// the wrong type (an integer out of range or written with a fraction or exponent included)
// fails. Keys are matched exactly; any other key, snake_case copies included, is never read.
// The object is parsed at the first read, so commands without arguments ignore it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json/record_reader.h"
#include "json/parser.h"

namespace kavo::commands {

class ArgReader {
public:
    ArgReader(std::string_view command, std::string_view args_json)
        : command_(command), args_json_(args_json) {}

    template <typename T>
    T required(std::string_view key) {
        T value{};
        if (const JsonValue* v = find(key)) {
            if (v->kind == JsonValue::Kind::null) {
                fail(key, "the key is null");
            } else {
                read(key, *v, value);
            }
        } else if (!failed()) {
            fail(key, "the key is missing");
        }
        return value;
    }

    template <typename T>
    std::optional<T> optional(std::string_view key) {
        const JsonValue* v = find(key);
        if (v == nullptr || v->kind == JsonValue::Kind::null) return std::nullopt;
        T value{};
        if (!read(key, *v, value)) return std::nullopt;
        return value;
    }

    template <typename T>
    T with_default(std::string_view key, T fallback) {
        return optional<T>(key).value_or(std::move(fallback));
    }

    bool failed() const { return failure_.has_value(); }
    // The invalid-argument failure: it names the key, the command and the reason.
    const std::string& error() const { return *failure_; }

private:
    // The member with this key; null once a read failed or the object is unreadable.
    const JsonValue* find(std::string_view key);
    void fail(std::string_view key, std::string_view reason);

    template <typename T>
    bool read(std::string_view key, const JsonValue& v, T& value) {
        Result<void> r = read_value(Reading{document_->value(), kStrict}, v, value);
        if (!r) fail(key, r.error());
        return r.ok();
    }

    static constexpr ReadPolicy kStrict{};

    std::string command_;
    std::string_view args_json_;
    std::optional<Result<JsonDocument>> document_;
    std::optional<std::string> failure_;
};

}  // namespace kavo::commands
