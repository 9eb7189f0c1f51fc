#include "json.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "last_error.h"
#include "text.h"

namespace kavo {

char* malloc_copy(std::string_view text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void json_escape_append(std::string& out, std::string_view input) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case 0x08: out += "\\b"; break;
            case 0x09: out += "\\t"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0C: out += "\\f"; break;
            case 0x0D: out += "\\r"; break;
            case 0x22: out += "\\\""; break;
            case 0x5C: out += "\\\\"; break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
}

void json_append_string_utf8(std::string& out, std::string_view value) {
    out += '"';
    json_escape_append(out, value);
    out += '"';
}

void json_append_string(std::string& out, std::u16string_view value) {
    json_append_string_utf8(out, wide_to_utf8(value));
}

void json_append_key(std::string& out, std::string_view key) {
    out += '"';
    out += key;
    out += "\":";
}

void json_append_uint(std::string& out, uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void json_append_int(std::string& out, int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void json_append_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void JsonWriter::separate() {
    if (after_element_) out_ += ',';
}

JsonWriter& JsonWriter::open(char bracket) {
    separate();
    out_ += bracket;
    after_element_ = false;
    return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
    out_ += bracket;
    after_element_ = true;
    return *this;
}

template <typename Append>
JsonWriter& JsonWriter::element(Append append) {
    separate();
    append(out_);
    after_element_ = true;
    return *this;
}

JsonWriter& JsonWriter::begin_object() { return open('{'); }
JsonWriter& JsonWriter::end_object() { return close('}'); }
JsonWriter& JsonWriter::begin_array() { return open('['); }
JsonWriter& JsonWriter::end_array() { return close(']'); }

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    json_append_key(out_, name);
    after_element_ = false;
    return *this;
}

JsonWriter& JsonWriter::string(std::u16string_view value) {
    return element([value](std::string& out) { json_append_string(out, value); });
}

JsonWriter& JsonWriter::string_utf8(std::string_view value) {
    return element([value](std::string& out) { json_append_string_utf8(out, value); });
}

JsonWriter& JsonWriter::unsigned_number(uint64_t value) {
    return element([value](std::string& out) { json_append_uint(out, value); });
}

JsonWriter& JsonWriter::signed_number(int64_t value) {
    return element([value](std::string& out) { json_append_int(out, value); });
}

JsonWriter& JsonWriter::boolean(bool value) {
    return element([value](std::string& out) { json_append_bool(out, value); });
}

JsonWriter& JsonWriter::fixed_number(double value, int decimals) {
    return element([value, decimals](std::string& out) {
        char text[352];  // the longest fixed form of a double, with room for the decimals
        const auto written =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        out.append(text, written.ptr);
    });
}

char* json_result(const std::string& json, std::string_view allocation_message) {
    char* copy = malloc_copy(json);
    if (copy == nullptr) set_last_error(allocation_message);
    return copy;
}

}  // namespace kavo
