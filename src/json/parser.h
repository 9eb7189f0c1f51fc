// The strict JSON parser of everything the layers above the engine read: the engine's answers,
// the page's arguments, the lister's output and the desktop shell's files.
//
// Stricter than nlohmann's DOM: a key given twice in one object fails, a leading byte-order mark
// fails, only JSON white space may follow the value, nesting is bounded, and every value keeps
// its position and how its number was written (so 1.0 is never taken for the integer 1).
// Malformed UTF-8 is replaced with U+FFFD before parsing. Fault descriptions end with
// " at line L column C".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace kavo {

struct JsonValue {
    enum class Kind : uint8_t { null, boolean, number, string, array, object };
    // How a number was written: a non-negative or a negative integer that fits 64 bits, or
    // anything else (a fraction, an exponent, or an integer beyond 64 bits).
    enum class Number : uint8_t { unsigned_integer, negative_integer, other };

    Kind kind = Kind::null;
    bool boolean = false;
    Number number = Number::other;
    bool integer_literal = false;  // written without fraction or exponent
    uint64_t unsigned_value = 0;
    int64_t signed_value = 0;
    double float_value = 0;
    std::string text;  // a string's value, or a number as written
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in the order written
    size_t offset = 0;  // bytes read when the value ended: where its faults are reported

    // A short description for fault texts: `string "abc"`, `integer 5`, `array` ...
    std::string describe() const;
};

class JsonDocument {
public:
    static Result<JsonDocument> parse(std::string_view bytes);

    const JsonValue& root() const { return root_; }
    // `description` followed by the position of `at`.
    std::string fault(std::string_view description, const JsonValue& at) const;
    std::string fault_at(std::string_view description, size_t offset) const;

private:
    std::string text_;
    JsonValue root_;
};

}  // namespace kavo
