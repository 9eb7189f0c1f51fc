#include <gtest/gtest.h>

#include <thread>

#include "include/kavo_engine.h"
#include "src/core/last_error.h"

namespace kavo {
namespace {

TEST(ErrorText, FormatsTheCodeAndTrimmedSystemText) {
    struct Case {
        uint32_t code;
        std::string system_text, out;
    };
    const Case cases[] = {
        {5, "Access is denied.\r\n", "0x00000005 Access is denied."},
        {5, "Access is denied. \r\n ", "0x00000005 Access is denied."},
        {0xDEADBEEF, "", "0xDEADBEEF"},
        {1179, "\r\n", "0x0000049B"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_error_text(c.code, c.system_text), c.out);
}

TEST(ErrorText, CarriesTheCodeInParentheses) {
    EXPECT_EQ(with_error_code("Boom.", 0x7ABCDEF1), "Boom. (0x7ABCDEF1)");
    const std::string denied = with_error_code("Unable.", 5);
    ASSERT_GT(denied.size(), std::string("Unable. (0x00000005)").size());
    EXPECT_EQ(denied.rfind("Unable. (0x00000005 ", 0), 0u);
    EXPECT_NE(denied[denied.size() - 2], ' ');
    EXPECT_EQ(denied.back(), ')');
}

TEST(LastError, EachThreadOwnsItsCopy) {
    set_last_error("");
    EXPECT_STREQ(kavo_last_error(), "");
    set_last_error("first");
    const char* mine = kavo_last_error();
    std::string other;
    std::thread reader([&] {
        const char* theirs = kavo_last_error();
        set_last_error("second");
        other = theirs;  // still the text this thread was given
    });
    reader.join();
    EXPECT_EQ(other, "first");
    EXPECT_STREQ(mine, "first");  // untouched by the other thread's failure
    EXPECT_STREQ(kavo_last_error(), "second");
    set_last_error("");
}

}  // namespace
}  // namespace kavo
