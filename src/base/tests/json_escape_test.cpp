#include <gtest/gtest.h>

#include "base/json_escape.h"

namespace kavo {
namespace {

TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
    EXPECT_EQ(json_string("a \"b\" \\ c\n\x01"), R"("a \"b\" \\ c\n\u0001")");
    EXPECT_EQ(json_string("bad \xC3( text"), "\"bad \uFFFD( text\"");
}

}  // namespace
}  // namespace kavo
