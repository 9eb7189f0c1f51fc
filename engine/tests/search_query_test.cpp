#include <gtest/gtest.h>

#include "src/search/query.h"
#include "test_helpers.h"

namespace kavo {
namespace {

using test::w;

TEST(ParseQuery, TokenisesOperatorsAndTheNameText) {
    struct Case {
        const char* query;
        const char* text;
        std::vector<std::u16string> extensions;
        const char* content;
        ContentMode mode;
    };
    const Case cases[] = {
        {"", "", {}, "", ContentMode::None},
        {"foo   bar", "foo bar", {}, "", ContentMode::None},
        {" \t a \n b  ", "a b", {}, "", ContentMode::None},
        {"Ext:JPG", "", {u"jpg"}, "", ContentMode::None},
        {"aext:jpg", "aext:jpg", {}, "", ContentMode::None},  // no white space before it
        {"x ext:", "x ext:", {}, "", ContentMode::None},
        {"x ext:   ", "x ext:", {}, "", ContentMode::None},
        {"ext:\"\" y", "ext:\"\" y", {}, "", ContentMode::None},
        {"ext:\" \"", "ext:\" \"", {}, "", ContentMode::None},
        {"x ext:jpg ext:.GIF;;txt", "x", {u"jpg", u"gif", u"txt"}, "", ContentMode::None},
        {"ext:jpg;JPG;..jpg", "", {u"jpg"}, "", ContentMode::None},
        {"ext:.;...;", "", {}, "", ContentMode::None},         // taken, but adds nothing
        {"ext: png x", "x", {u"png"}, "", ContentMode::None},  // blanks before the value
        {"ext:\"a b\"", "", {u"a b"}, "", ContentMode::None},
        {"a\xE3\x80\x80"
         "ext:jpg",
         "a",
         {u"jpg"},
         "",
         ContentMode::None},  // U+3000 is white space
        {"folder ext:Folder", "folder", {u"folder"}, "", ContentMode::None},
        {"content:foo utf8content:bar", "", {}, "bar", ContentMode::Utf8},
        {"content:\"a b", "", {}, "a b", ContentMode::Detect},  // runs to the end
        {"content:\"a b\"c", "c", {}, "a b", ContentMode::Detect},
        {"content:\" x \" y", "y", {}, "x", ContentMode::Detect},
        {"UTF16BECONTENT:Abc", "", {}, "Abc", ContentMode::Utf16Be},
        {"utf16content:x", "", {}, "x", ContentMode::Utf16Le},
        {"ansicontent:x", "", {}, "x", ContentMode::Ansi},
        {"content:", "content:", {}, "", ContentMode::None},
        {"content:\"\" q", "content:\"\" q", {}, "", ContentMode::None},
        // The first operator that applies decides: "utf8content:" without a value is name text,
        // its "content:" tail is not tried.
        {"utf8content:", "utf8content:", {}, "", ContentMode::None},
        {"a content:x b ext:md c", "a b c", {u"md"}, "x", ContentMode::Detect},
    };
    for (const Case& c : cases) {
        const SearchQuery q = parse_query(w(c.query));
        EXPECT_EQ(q.text, w(c.text)) << c.query;
        std::u16string lower = w(c.text);
        to_lower_in_place(lower);
        EXPECT_EQ(q.textLower, lower) << c.query;
        EXPECT_EQ(q.extensions, c.extensions) << c.query;
        EXPECT_EQ(q.contentText, w(c.content)) << c.query;
        std::u16string content_lower = w(c.content);
        to_lower_in_place(content_lower);
        EXPECT_EQ(q.contentLower, content_lower) << c.query;
        EXPECT_EQ(q.contentMode, c.mode) << c.query;
        EXPECT_EQ(q.hasContent, *c.content != '\0') << c.query;
    }
}

TEST(NormalizeExtensionFilter, LowerCasesAndDropsLeadingDotsWithoutTrimming) {
    struct Case {
        const char* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {nullptr, u""},          {"", u""},         {".JPG", u"jpg"},
        {"..Jpg", u"jpg"},       {" jpg", u" jpg"}, {"jpg;gif", u"jpg;gif"},
        {"Folders", u"folders"}, {"...", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalize_extension_filter(c.in), c.out) << (c.in ? c.in : "(null)");
}

TEST(FolderWords, AreTheFourWords) {
    for (const char16_t* word : {u"folder", u"folders", u"dir", u"directory"})
        EXPECT_TRUE(is_folder_word(word));
    for (const char16_t* word : {u"", u"dirs", u"fold", u"Folder"})
        EXPECT_FALSE(is_folder_word(word));
}

}  // namespace
}  // namespace kavo
