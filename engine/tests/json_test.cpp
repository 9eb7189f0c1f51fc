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

TEST(JsonWriter, PlacesCommasBetweenElementsOnly) {
    struct Case {
        const char* name;
        void (*write)(JsonWriter&);
        std::string expected;
    };
    const Case cases[] = {
        {"empty array", [](JsonWriter& j) { j.begin_array().end_array(); }, "[]"},
        {"empty objects in an array",
         [](JsonWriter& j) {
             j.begin_array().begin_object().end_object().begin_object().end_object().end_array();
         },
         "[{},{}]"},
        {"values in an array",
         [](JsonWriter& j) {
             j.begin_array().signed_number(-1).string_utf8("x").boolean(true).end_array();
         },
         "[-1,\"x\",true]"},
        {"nested containers after keys",
         [](JsonWriter& j) {
             j.begin_object().key("a").begin_array().end_array();
             j.key("b")
                 .begin_object()
                 .key("c")
                 .begin_array()
                 .unsigned_number(1)
                 .unsigned_number(2)
                 .end_array()
                 .end_object();
             j.key("d").string(u"\u00E9").end_object();
         },
         "{\"a\":[],\"b\":{\"c\":[1,2]},\"d\":\"\xC3\xA9\"}"},
        {"fixed decimals",
         [](JsonWriter& j) {
             j.begin_array()
                 .fixed_number(100.0 / 3, 2)
                 .fixed_number(100, 2)
                 .fixed_number(0.005, 2)
                 .end_array();
         },
         "[33.33,100.00,0.01]"},
    };
    for (const Case& c : cases) {
        JsonWriter json;
        c.write(json);
        EXPECT_EQ(json.take(), c.expected) << c.name;
    }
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
