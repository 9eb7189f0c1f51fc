// The engine's hand-written JSON: compact, keys in a fixed order, strings escaped byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavo {

// malloc'ed NUL-terminated copy, or null when malloc fails.
char* malloc_copy(std::string_view text);

// Appends input escaped as the inside of a JSON string.
void json_escape_append(std::string& out, std::string_view input);

// The value writers JsonWriter is built on.
void json_append_string(std::string& out, std::u16string_view value);
void json_append_string_utf8(std::string& out, std::string_view value);
void json_append_key(std::string& out, std::string_view key);  // "key":
void json_append_uint(std::string& out, uint64_t value);
void json_append_int(std::string& out, int64_t value);
void json_append_bool(std::string& out, bool value);

// One compact JSON text, written in order: objects and arrays opened and closed, keys and values
// put in between; the writer places the commas. Every JSON producer of the engine writes with it.
class JsonWriter {
public:
    explicit JsonWriter(size_t reserve = 0) { out_.reserve(reserve); }

    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    JsonWriter& key(std::string_view name);
    JsonWriter& string(std::u16string_view value);
    JsonWriter& string_utf8(std::string_view value);
    JsonWriter& unsigned_number(uint64_t value);
    JsonWriter& signed_number(int64_t value);
    JsonWriter& boolean(bool value);
    // `decimals` digits after the point, and a point whatever the process locale.
    JsonWriter& fixed_number(double value, int decimals);

    std::string take() { return std::move(out_); }

private:
    // Before a value, a key or an opening: a comma when it follows an element of its container.
    void separate();
    JsonWriter& open(char bracket);
    JsonWriter& close(char bracket);
    template <typename Append>
    JsonWriter& element(Append append);

    std::string out_;
    bool after_element_ = false;
};

// Heap copy of a finished JSON text; on failure sets `allocation_message` and answers null.
char* json_result(const std::string& json, std::string_view allocation_message);

}  // namespace kavo
