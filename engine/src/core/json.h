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

// Writers shared by every JSON producer of the engine.
void json_append_string(std::string& out, std::u16string_view value);
void json_append_string_utf8(std::string& out, std::string_view value);
void json_append_key(std::string& out, std::string_view key);  // "key":
void json_append_uint(std::string& out, uint64_t value);
void json_append_int(std::string& out, int64_t value);
void json_append_bool(std::string& out, bool value);

// Heap copy of a finished JSON text; on failure sets `allocation_message` and answers null.
char* json_result(const std::string& json, std::string_view allocation_message);

}  // namespace kavo
