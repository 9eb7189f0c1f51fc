// Host names that are no plain text for the engine: their mapping, and the files it reaches.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "indexing_helpers.h"
#include "kavo_paths.h"
#include "os/host/mapping.h"
#include "os/os.h"
#include "search_fixture.h"
#include "unusual_names.h"

namespace kavo {
namespace {

using os::host::append_host_name;
using os::host::from_host_name;
using test::TempDrive;

// Wraps append_host_name, which appends to an output string, so that a single name can be compared
// on its own.
std::string host_name_of(std::u16string_view engine) {
    std::string out;
    append_host_name(engine, out);
    return out;
}

TEST(HostNames, MapOneToOneAndBack) {
    struct Case {
        const char* what;
        std::string host;
        std::u16string engine;
    };
    // Valid UTF-8 decodes as usual, and a four-byte character becomes a surrogate pair. Every byte
    // outside valid UTF-8 becomes U+F000 plus the byte, so 0xFF gives U+F0FF, and '\' becomes
    // U+F05C. The UTF-8 of a unit that stands for a byte is itself escaped byte by byte, which
    // keeps the mapping one-to-one; U+F000, U+F05B and U+F07F stand for no byte and decode
    // plainly.
    const Case cases[] = {
        {"empty", "", u""},
        {"ASCII", "notes.txt", u"notes.txt"},
        {"two-byte", "caf\xC3\xA9", u"caf\u00E9"},
        {"three-byte", "\xE6\x97\xA5", u"\u65E5"},
        {"four-byte", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a path keeps its '/'", "a/b c/d", u"a/b c/d"},
        {"private use, never a byte", "\xEF\x80\x80\xEF\x81\x9B\xEF\x81\xBF",
         u"\uF000\uF05B\uF07F"},
        {"backslash", "back\\slash.txt", u"back\uF05Cslash.txt"},
        {"backslashes in a path", "a\\/\\b", u"a\uF05C/\uF05Cb"},
        {"invalid byte", "bad\xFFname.txt", u"bad\uF0FFname.txt"},
        {"lone continuation byte", "\x80x", u"\uF080x"},
        {"truncated two-byte", "a\xC3", u"a\uF0C3"},
        {"truncated three-byte", "\xE2\x82x", u"\uF0E2\uF082x"},
        {"truncated four-byte", "\xF0\x9F\x98.", u"\uF0F0\uF09F\uF098."},
        {"overlong two-byte", "\xC0\xAF", u"\uF0C0\uF0AF"},
        {"overlong three-byte", "\xE0\x80\xAF", u"\uF0E0\uF080\uF0AF"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uF0ED\uF0A0\uF080"},
        {"0xC1", "\xC1\xBF", u"\uF0C1\uF0BF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uF0F4\uF090\uF080\uF080"},
        {"0xF5 and above", "\xF5\xF8\xFE", u"\uF0F5\uF0F8\uF0FE"},
        {"valid UTF-8 of a byte's unit", "\xEF\x81\x9C\xEF\x83\xBF",
         u"\uF0EF\uF081\uF09C\uF0EF\uF083\uF0BF"},
        {"mixed", "\xC3\xA9\xFF\\\xC3\xA9", u"\u00E9\uF0FF\uF05C\u00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(from_host_name(c.host), c.engine);
        EXPECT_EQ(host_name_of(c.engine), c.host);
        // The buffer holds one unit per host byte, as no byte yields more than one unit: a
        // four-byte character gives two.
        std::u16string units(c.host.size(), u'\0');
        EXPECT_EQ(from_host_name(c.host, units.data()), c.engine.size());
    }
}

// Engine names that no host name gives: never a byte below 0x80 other than '\', never a '/'.
TEST(HostNames, UnitsThatStandForNoByteAreText) {
    // A unit that stands for no byte, U+F02F included, is written as its plain UTF-8, and a lone
    // surrogate becomes the UTF-8 of U+FFFD.
    EXPECT_EQ(host_name_of(u"\uF02F\uF000\uF05B"), "\xEF\x80\xAF\xEF\x80\x80\xEF\x81\x9B");
    EXPECT_EQ(host_name_of(std::u16string(u"x\xD800y", 3)), "x\xEF\xBF\xBDy");
}

// Through the public mapping and the host's file calls, each engine path reaches its own file
// and no other: the content of each is its host name.
TEST(HostNames, EnginePathsReachTheirOwnFiles) {
    TempDrive drive(u'T');
    const std::vector<std::string> paths = test::make_unusual_names(drive, "dir");
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        const std::string host =
            drive.host_path("dir").string() + "/" + test::kUnusualNames[i].host;
        SCOPED_TRACE(path);
        // The engine path must map to exactly this host file and back to the same engine path.
        const std::optional<std::filesystem::path> native = paths::to_native(path);
        ASSERT_TRUE(native.has_value());
        EXPECT_EQ(native->string(), host);
        EXPECT_EQ(paths::to_engine(host), std::optional<std::string>(path));

        // The file is opened by its engine path alone, so the check shows that the mapping reaches
        // the right file on the host.
        os::Handle file = os::create_file(utf8_to_wide(path), os::access::generic_read,
                                          os::share::all, os::disposition::open_existing, 0);
        ASSERT_NE(file, os::invalid_handle());
        char content[64] = {};
        uint32_t read = 0;
        EXPECT_TRUE(os::read_file(file, content, sizeof content, &read));
        EXPECT_EQ(std::string(content, read), test::kUnusualNames[i].host);
        os::close_handle(file);
        EXPECT_EQ(os::get_file_attributes(utf8_to_wide(path)), os::attr::normal);
    }
}

// The index holds every file, whichever scanner reads the volume, and a search answers each one
// at the path that reaches it.
class HostNamesIndexed : public test::SearchIndexTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(HostNamesIndexed, SearchesAnswerEveryFile) {
    // The parameter goes to the drive: "" for the volume scanner, "FAT32" for the walking one.
    TempDrive drive(u'T', GetParam());
    std::vector<std::string> want = test::make_unusual_names(drive, "dir");
    ASSERT_TRUE(kavo_start_indexing("T", false, false));
    ASSERT_TRUE(test::run_finished());
    EXPECT_EQ(kavo_indexed_file_count(), want.size());
    // An empty search answers every indexed file; both lists are sorted because the answer order
    // is not checked.
    std::vector<std::string> answered = test::paths_of(test::search_json(""));
    std::sort(answered.begin(), answered.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(answered, want);
}

INSTANTIATE_TEST_SUITE_P(Scanners, HostNamesIndexed, ::testing::Values("", "FAT32"),
                         [](const auto& info) {
                             // An empty parameter names the case "Volume", any other "Walk".
                             return std::string(*info.param == '\0' ? "Volume" : "Walk");
                         });

}  // namespace
}  // namespace kavo
