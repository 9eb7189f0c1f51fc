#include "json/record_reader.h"

#include <limits>
#include <type_traits>

namespace kavo {

namespace {

std::string word_strictly(const JsonDocument& doc, const ReadFault& fault) {
    const std::string expected(fault.expected);
    switch (fault.kind) {
        case ReadFault::Kind::wrong_type:
            return doc.fault("invalid type: " + fault.value.describe() + ", expected " + expected,
                             fault.value);
        case ReadFault::Kind::out_of_range:
            return doc.fault("invalid value: " + fault.value.describe() + ", expected " + expected,
                             fault.value);
        case ReadFault::Kind::missing_field:
            return doc.fault("missing field `" + std::string(fault.field) + "`", fault.value);
        case ReadFault::Kind::too_short:
            return doc.fault("invalid length " + std::to_string(fault.value.items.size()) +
                                 ", expected " + expected + " with " +
                                 std::to_string(fault.fields) + " elements",
                             fault.value);
        case ReadFault::Kind::too_long:
            return doc.fault("trailing characters", fault.value.items[fault.fields]);
    }
    return doc.fault("invalid value", fault.value);
}

// An integer of T's range; `expected` names the type.
template <typename T>
Result<void> read_integer(const Reading& in, const JsonValue& v, std::string_view expected,
                          T& out) {
    const ReadFault wrong_type{ReadFault::Kind::wrong_type, v, in.field, expected, true};
    const ReadFault out_of_range{ReadFault::Kind::out_of_range, v, in.field, expected, true};
    if (v.kind != JsonValue::Kind::number || !v.integer_literal) return in.fail(wrong_type);
    if (v.number == JsonValue::Number::negative_integer) {
        if constexpr (std::is_signed_v<T>) {
            if (v.signed_value >= std::numeric_limits<T>::min()) {
                out = static_cast<T>(v.signed_value);
                return {};
            }
        }
        return in.fail(out_of_range);
    }
    if (v.number == JsonValue::Number::unsigned_integer &&
        v.unsigned_value <= static_cast<uint64_t>(std::numeric_limits<T>::max())) {
        out = static_cast<T>(v.unsigned_value);
        return {};
    }
    return in.fail(out_of_range);
}

}  // namespace

Result<void> Reading::fail(const ReadFault& fault) const {
    return Failure{policy.word ? policy.word(doc, fault) : word_strictly(doc, fault)};
}

Result<void> read_value(const Reading& in, const JsonValue& v, std::string& out) {
    if (v.kind != JsonValue::Kind::string)
        return in.fail({ReadFault::Kind::wrong_type, v, in.field, "a string"});
    out = v.text;
    return {};
}

Result<void> read_value(const Reading& in, const JsonValue& v, bool& out) {
    if (v.kind != JsonValue::Kind::boolean)
        return in.fail({ReadFault::Kind::wrong_type, v, in.field, "a boolean"});
    out = v.boolean;
    return {};
}

Result<void> read_value(const Reading& in, const JsonValue& v, int32_t& out) {
    return read_integer(in, v, "i32", out);
}

Result<void> read_value(const Reading& in, const JsonValue& v, uint32_t& out) {
    return read_integer(in, v, "u32", out);
}

Result<void> read_value(const Reading& in, const JsonValue& v, uint64_t& out) {
    return read_integer(in, v, "u64", out);
}

Result<void> read_value(const Reading& in, const JsonValue& v, int64_t& out) {
    return read_integer(in, v, "i64", out);
}

Result<void> read_value(const Reading& in, const JsonValue& v, double& out) {
    if (v.kind != JsonValue::Kind::number)
        return in.fail({ReadFault::Kind::wrong_type, v, in.field, "f64"});
    out = v.float_value;
    return {};
}

}  // namespace kavo
