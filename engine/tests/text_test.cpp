/*
 * Tests the text helpers: UTF-8 and UTF-16 conversion in both directions with U+FFFD replacement,
 * the ANSI code page, lowercasing that ignores the locale, drive-letter normalization, and ordinal
 * comparison with optional case folding. Most tests run a table of cases in a loop and stream the
 * input into each failure message, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "os/os.h"
#include "src/core/text.h"

namespace kavo {
namespace {

TEST(Utf8ToWide, ConvertsAndReplacesMalformedInput) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},  // embedded NUL kept
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},                    // truncated sequence
        {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},  // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {"\xE2\x82x", u"\uFFFDx"},
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        // How many U+FFFD stand for one ill-formed sequence is the system converter's choice.
        if (c.out.size() > 1 && c.out.find_first_not_of(u'\uFFFD') == std::u16string::npos) {
            // On Windows, an expected output longer than one unit and made only of U+FFFD (the
            // overlong and encoded-surrogate rows) is checked loosely: the result must be
            // non-empty and all U+FFFD. The lone "\xFF" row and the truncated "a\xC3" row still
            // take the exact check below.
            const std::u16string got = utf8_to_wide(c.in);
            EXPECT_TRUE(!got.empty() && got.find_first_not_of(u'\uFFFD') == std::u16string::npos)
                << c.in;
            continue;
        }
#endif
        // Exact comparison; on other platforms every row takes it, including the three-U+FFFD
        // rows.
        EXPECT_EQ(utf8_to_wide(c.in), c.out) << c.in;
    }
}

TEST(WideToUtf8, ConvertsAndReplacesUnpairedSurrogates) {
    EXPECT_EQ(wide_to_utf8(u""), "");
    EXPECT_EQ(wide_to_utf8(u"C:\\\u00E9"), "C:\\\xC3\xA9");
    EXPECT_EQ(wide_to_utf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // A lone high surrogate between two letters becomes the three UTF-8 bytes of U+FFFD, and the
    // letters around it are kept.
    EXPECT_EQ(wide_to_utf8(std::u16string(u"x\xD800y", 3)), "x\xEF\xBF\xBDy");
    EXPECT_EQ(wide_to_utf8(std::u16string(u"a\0b", 3)), std::string("a\0b", 3));
}

// The length 4 is passed explicitly, so the literal's trailing NUL is never converted. 0x81 has no
// character of its own, yet it must come back unchanged through U+0081, so the round trip loses no
// byte.
TEST(AnsiCodePage, IsWindows1252) {
    const char bytes[] = "\x80\x9F\xE9\x81";
    char16_t out[4] = {};
    ASSERT_EQ(os::multi_byte_to_wide_char(os::code_page::acp, 0, bytes, 4, out, 4), 4);
    EXPECT_EQ(std::u16string(out, 4), u"\u20AC\u0178\u00E9\u0081");
    char back[4] = {};
    ASSERT_EQ(os::wide_char_to_multi_byte(os::code_page::acp, 0, out, 4, back, 4), 4);
    EXPECT_EQ(std::string(back, 4), std::string(bytes, 4));
}

TEST(ToLowerInPlace, FoldsUnicodeWhateverTheProcessLocale) {
    // Under the "C" locale, a fold that used the C library's locale tables would leave É, İ and Α
    // unchanged. İ (U+0130) must fold to a plain 'i', one unit, so the string keeps its length,
    // and the digit stays as it is.
    std::setlocale(LC_ALL, "C");  // the fold must not follow the locale
    std::u16string text = u"ABC\u00C9\u0130\u0391xyz1";
    to_lower_in_place(text);
    EXPECT_EQ(text, u"abc\u00E9i\u03B1xyz1");
}

TEST(NormalizeDriveLetter, TakesTheFirstLetterOrC) {
    struct Case {
        const char* in;
        const char16_t* out;
    };
    // Null, empty, a digit and a non-ASCII first character all fall back to C; a lowercase letter
    // is uppercased, and anything after the first character is ignored.
    const Case cases[] = {{nullptr, u"C"}, {"", u"C"},  {"d", u"D"}, {"D:", u"D"},
                          {"d:\\x", u"D"}, {"1", u"C"}, {"z", u"Z"}, {"\xC3\xA9", u"C"}};
    for (const Case& c : cases)
        EXPECT_EQ(normalize_drive_letter(c.in), c.out) << (c.in ? c.in : "null");
}

TEST(CompareStringOrdinal, IgnoresCaseOnlyWhenAsked) {
    const std::u16string a = u"C:\\Data", b = u"c:\\DATA";
    EXPECT_EQ(os::compare_string_ordinal(a.data(), 7, b.data(), 7, true), os::cstr::equal);
    EXPECT_NE(os::compare_string_ordinal(a.data(), 7, b.data(), 7, false), os::cstr::equal);
    // The third call compares length 6 against length 7: even with case ignored, a shorter prefix
    // ranks less.
    EXPECT_EQ(os::compare_string_ordinal(a.data(), 6, b.data(), 7, true), os::cstr::less_than);
}

}  // namespace
}  // namespace kavo
