#include "commands/json_read.h"

#include <limits>

namespace kavo::commands {

namespace {

Result<void> wrong_type(const JsonDocument& doc, const JsonValue& v, std::string_view expected) {
    return Failure{
        doc.fault("invalid type: " + v.describe() + ", expected " + std::string(expected), v)};
}

Result<void> out_of_range(const JsonDocument& doc, const JsonValue& v, std::string_view expected) {
    return Failure{
        doc.fault("invalid value: " + v.describe() + ", expected " + std::string(expected), v)};
}

// An unsigned integer up to `max`.
Result<void> read_unsigned(const JsonDocument& doc, const JsonValue& v, uint64_t max,
                           std::string_view expected, uint64_t& out) {
    if (v.kind != JsonValue::Kind::number || !v.integer_literal)
        return wrong_type(doc, v, expected);
    if (v.number != JsonValue::Number::unsigned_integer || v.unsigned_value > max) {
        return out_of_range(doc, v, expected);
    }
    out = v.unsigned_value;
    return {};
}

}  // namespace

Result<void> read_value(const JsonDocument& doc, const JsonValue& v, std::string& out) {
    if (v.kind != JsonValue::Kind::string) return wrong_type(doc, v, "a string");
    out = v.text;
    return {};
}

Result<void> read_value(const JsonDocument& doc, const JsonValue& v, bool& out) {
    if (v.kind != JsonValue::Kind::boolean) return wrong_type(doc, v, "a boolean");
    out = v.boolean;
    return {};
}

Result<void> read_value(const JsonDocument& doc, const JsonValue& v, uint32_t& out) {
    uint64_t wide = 0;
    Result<void> r = read_unsigned(doc, v, std::numeric_limits<uint32_t>::max(), "u32", wide);
    if (r) out = static_cast<uint32_t>(wide);
    return r;
}

Result<void> read_value(const JsonDocument& doc, const JsonValue& v, uint64_t& out) {
    return read_unsigned(doc, v, std::numeric_limits<uint64_t>::max(), "u64", out);
}

Result<void> read_value(const JsonDocument& doc, const JsonValue& v, int64_t& out) {
    if (v.kind != JsonValue::Kind::number || !v.integer_literal) return wrong_type(doc, v, "i64");
    if (v.number == JsonValue::Number::negative_integer) {
        out = v.signed_value;
        return {};
    }
    if (v.number == JsonValue::Number::unsigned_integer &&
        v.unsigned_value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        out = static_cast<int64_t>(v.unsigned_value);
        return {};
    }
    return out_of_range(doc, v, "i64");
}

Result<void> read_value(const JsonDocument& doc, const JsonValue& v, double& out) {
    if (v.kind != JsonValue::Kind::number) return wrong_type(doc, v, "f64");
    out = v.float_value;
    return {};
}

}  // namespace kavo::commands
