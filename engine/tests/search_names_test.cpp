/*
 * Checks, case by case, how a record's path gives its name and lower-case extension, and which
 * records the cheap tests of a search plan let through for a given query and extension argument.
 * Each case builds a FileRecord with record() and compares the result with what is expected,
 * streaming the path and arguments into any failure message so the failing case can be told apart.
 */
#include <gtest/gtest.h>

#include "src/search/record_names.h"
#include "src/search/search_plan.h"
#include "test_helpers.h"

namespace kavo {
namespace {

FileRecord record(const char16_t* path, bool folder = false) {
    return FileRecord{1, 0, path, folder};
}

TEST(RecordNames, NameAndExtension) {
    struct Case {
        const char16_t* path;
        bool folder;
        const char16_t* name;
        const char16_t* extension;
    };
    // The name is the text after the last slash or backslash, or the whole path when there is
    // none. The extension is the lower-cased text after a final dot. It is empty when the dot
    // leads the name, ends it, or only sits in a parent folder's name, and it is empty for
    // folders.
    const Case cases[] = {
        {u"C:\\a\\.gitignore", false, u".gitignore", u""},
        {u"C:\\a\\archive.", false, u"archive.", u""},
        {u"C:\\a\\a.b.TXT", false, u"a.b.TXT", u"txt"},
        {u"C:\\a\\x.jpg", true, u"x.jpg", u""},  // folders have no extension
        {u"C:\\dir.d\\noext", false, u"noext", u""},
        {u"C:/a/b.Jpg", false, u"b.Jpg", u"jpg"},
        {u"C:\\", true, u"", u""},
        {u"plain.md", false, u"plain.md", u"md"},
    };
    for (const Case& c : cases) {
        const FileRecord r = record(c.path, c.folder);
        EXPECT_EQ(record_name(r.path), c.name) << wide_to_utf8(c.path);
        EXPECT_EQ(record_extension(r), c.extension) << wide_to_utf8(c.path);
    }
}

// The cheap tests of a whole query and extension argument against one record.
TEST(CheapTests, NameTextExtOperatorAndExtensionArgument) {
    struct Case {
        const char* query;
        const char* extension;
        const char16_t* path;
        bool folder;
        bool passes;
    };
    // The query stays one substring, not separate words, though runs of spaces in it fold to one,
    // so "foo   bar" finds "foo bar". ext: takes a semicolon list, where "dir" or "folder" stands
    // for folders. The extension argument is compared whole and case-insensitively after dropping
    // a leading dot, and "Folders" picks only folders. When both ext: and the argument are given,
    // both must hold.
    const Case cases[] = {
        {"", nullptr, u"C:\\anything", false, true},
        {"c", nullptr, u"C:\\x\\y.txt", false, true},  // the drive is part of the path
        {"foo bar", nullptr, u"C:\\FOO BAR.txt", false, true},
        {"foo   bar", nullptr, u"C:\\foo bar", false, true},
        {"foo bar", nullptr, u"C:\\foo  bar", false, false},  // one substring, not words
        {"bar foo", nullptr, u"C:\\foo bar", false, false},
        {"\xC3\x89t\xC3\xA9", nullptr, u"C:\\\u00E9T\u00C9.txt", false, true},
        {"x.txt", nullptr, u"C:\\x.tx", false, false},  // shorter than the needle
        {"ext:jpg", nullptr, u"C:\\p\\a.JPG", false, true},
        {"ext:jpg", nullptr, u"C:\\p\\a.jpeg", false, false},
        {"ext:jpg", nullptr, u"C:\\p\\x.jpg", true, false},
        {"ext:jpg", nullptr, u"C:\\p\\jpg", false, false},  // no extension never passes
        {"ext:dir", nullptr, u"C:\\p\\data.dir", false, true},
        {"ext:dir", nullptr, u"C:\\p\\data", true, true},
        {"ext:jpg;folder", nullptr, u"C:\\p", true, true},
        {"", "Folders", u"C:\\p", true, true},
        {"", "Folders", u"C:\\p\\a.folders", false, false},
        {"", ".JPG", u"C:\\p\\a.jpg", false, true},
        {"", "jpg", u"C:\\p\\a.Jpg", false, true},
        {"", "jpg", u"C:\\p\\a.jpg", true, false},
        {"", "jpg;gif", u"C:\\p\\a.jpg", false, false},     // compared whole
        {"", " jpg", u"C:\\p\\a.jpg", false, false},        // not trimmed
        {"ext:gif", "jpg", u"C:\\p\\a.jpg", false, false},  // both must hold
        {"p ext:jpg", "jpg", u"C:\\p\\a.jpg", false, true},
    };
    for (const Case& c : cases) {
        SearchArguments arguments;
        arguments.query = c.query;
        arguments.extension = c.extension;
        const SearchPlan plan = make_search_plan(arguments, false, 1);
        EXPECT_EQ(plan.cheap.passes(record(c.path, c.folder)), c.passes)
            << c.query << " / " << (c.extension ? c.extension : "(null)") << " / "
            << wide_to_utf8(c.path);
    }
}

}  // namespace
}  // namespace kavo
