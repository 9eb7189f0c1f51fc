#include <gtest/gtest.h>

#include <cstdlib>

#include "include/kavo_engine.h"
#include "src/core/json.h"

namespace kavo {
namespace {

TEST(JsonEscapeAppend, EscapesByTheTable) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\x", "C:\\\\x"},
        {"a\x1f"
         "b",
         "a\\u001fb"},
        {std::string("\0", 1), "\\u0000"},
        {"\x0b", "\\u000b"},
        {"/\x7f", "/\x7f"},
        {"\xC3\xA9", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::string out = "[";
        json_escape_append(out, c.in);
        EXPECT_EQ(out, "[" + c.out) << c.in;
    }
}

TEST(JsonWriters, WriteCompactValues) {
    std::string out;
    json_append_key(out, "path");
    json_append_string(out, u"C:\\\"q\"");
    out += ',';
    json_append_int(out, -42);
    out += ',';
    json_append_uint(out, 18446744073709551615ull);
    out += ',';
    json_append_bool(out, false);
    EXPECT_EQ(out, "\"path\":\"C:\\\\\\\"q\\\"\",-42,18446744073709551615,false");
}

TEST(MallocCopy, CopiesWithTerminator) {
    char* copy = malloc_copy(std::string_view("a\0b", 3));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy, 4), std::string("a\0b\0", 4));
    kavo_free_string(copy);
    kavo_free_string(nullptr);
}

}  // namespace
}  // namespace kavo
