// Searches over records installed straight into the index, on temporary drives.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <map>

#include "search_fixture.h"

namespace kavo {
namespace {

using test::IndexEntry;
using test::paths_of;
using test::search_json;
using test::TempDrive;

// Each test gets drive S: from a TempDrive and runs between the empty indexes that SearchIndexTest
// installs. It installs its own records, and the answers are expected in that same order.
class SearchFiles : public test::SearchIndexTest {
protected:
    SearchFiles() : drive_(u'S') {}

    // Makes the files and folders ("/" at the end) under S: and indexes them in this order.
    void index(const std::vector<std::string>& relatives) {
        std::vector<IndexEntry> entries;
        for (const std::string& relative : relatives) {
            // A trailing slash marks a folder. The slash is stripped, so "pics/album.jpg/" becomes
            // the folder pics/album.jpg.
            const bool folder = relative.ends_with('/');
            const std::string name = folder ? relative.substr(0, relative.size() - 1) : relative;
            // Names starting with "gone" are indexed but never created on disk, so each test can
            // check that a record missing from the drive is dropped from the answers.
            if (folder)
                drive_.mkdir(name);
            else if (!name.starts_with("gone"))
                drive_.write(name, std::string(sizes_[name], 'x'));
            entries.push_back({drive_.engine_path(name), folder});
        }
        test::install_index(entries);
    }
    // Builds the path an answer shows: each '/' becomes a backslash and the drive is put in front,
    // so p("docs/a.txt") gives S:\docs\a.txt.
    static std::string p(std::string relative) {
        for (char& c : relative)
            if (c == '/') c = '\\';
        return "S:\\" + relative;
    }

    TempDrive drive_;
    // Byte counts per file name for index(). They are read with operator[], so a name not listed
    // gets 0 and its file is written empty.
    std::map<std::string, size_t> sizes_;
};

// Limit 0 answers every hit, while limits 3 and 1 cut the same unfiltered list to its first
// entries in index order. ext:dir answers the folders and the file data.dir, while album.jpg,
// being a folder, fails ext:jpg.
TEST_F(SearchFiles, QueriesExtensionsAndLimits) {
    index({"docs/", "docs/a.txt", "docs/B.TXT", "pics/", "pics/x.jpg", "pics/Y.JPG",
           "pics/album.jpg/", "pics/.gitignore", "pics/data.dir", "gone.jpg", "notes.md"});
    struct Case {
        const char* query;
        const char* extension;
        uint32_t limit;
        std::vector<std::string> paths;
    };
    // The query is matched as a substring of the whole path, drive included, ignoring letter case.
    // "PICS\\" needs the backslash after pics, so the folder S:\pics itself fails and limit 2
    // keeps x.jpg and Y.JPG. "s:\\docs" matches through the drive letter. The extension argument
    // "folders" picks folders, ".TXT" loses its dot and case, and "jpg;txt" is taken as one
    // extension that matches nothing. "a. txt" is a single substring that no path holds.
    const Case cases[] = {
        {"",
         nullptr,
         0,
         {p("docs"), p("docs/a.txt"), p("docs/B.TXT"), p("pics"), p("pics/x.jpg"), p("pics/Y.JPG"),
          p("pics/album.jpg"), p("pics/.gitignore"), p("pics/data.dir"), p("notes.md")}},
        {"", nullptr, 3, {p("docs"), p("docs/a.txt"), p("docs/B.TXT")}},
        {"", nullptr, 1, {p("docs")}},
        {"ext:jpg", nullptr, 0, {p("pics/x.jpg"), p("pics/Y.JPG")}},  // gone.jpg is dropped
        {"ext:dir", nullptr, 0, {p("docs"), p("pics"), p("pics/album.jpg"), p("pics/data.dir")}},
        {"PICS\\", nullptr, 2, {p("pics/x.jpg"), p("pics/Y.JPG")}},
        {"s:\\docs", nullptr, 0, {p("docs"), p("docs/a.txt"), p("docs/B.TXT")}},
        {"", "folders", 0, {p("docs"), p("pics"), p("pics/album.jpg")}},
        {"", ".TXT", 0, {p("docs/a.txt"), p("docs/B.TXT")}},
        {"", "jpg;txt", 0, {}},
        {"a. txt", nullptr, 0, {}},
        {"docs ext:txt", "txt", 0, {p("docs/a.txt"), p("docs/B.TXT")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paths_of(search_json(c.query, c.extension, c.limit)), c.paths)
            << c.query << " / " << (c.extension ? c.extension : "(null)");
}

// dir.txt is indexed as a folder, and its name passes both ext:txt and "dir", yet no content query
// answers it. Content matching ignores the letter case of the needle, and a quoted needle keeps
// the space inside "a needle".
TEST_F(SearchFiles, ContentOperatorsNeverAnswerFolders) {
    // Writing below dir.txt makes dir.txt a directory on disk, matching its folder record.
    drive_.write("dir.txt/inner.txt", "needle");
    drive_.write("plain.txt", "a needle here");
    drive_.write("other.txt", "nothing");
    test::install_index({{drive_.engine_path("dir.txt"), true},
                         {drive_.engine_path("dir.txt/inner.txt")},
                         {drive_.engine_path("other.txt")},
                         {drive_.engine_path("plain.txt")}});
    EXPECT_EQ(paths_of(search_json("content:NEEDLE")),
              (std::vector<std::string>{p("dir.txt/inner.txt"), p("plain.txt")}));
    EXPECT_EQ(paths_of(search_json("dir content:needle")),
              (std::vector<std::string>{p("dir.txt/inner.txt")}));
    EXPECT_EQ(paths_of(search_json("ext:txt content:\"a needle\"")),
              (std::vector<std::string>{p("plain.txt")}));
}

// Size bounds are inclusive at both ends and a folder counts as size 0. So 0..0 gives the folder
// and empty.bin, 10..100 gives ten.bin and hundred.bin, and 11..99 gives nothing. gone.bin never
// exists and is never answered.
TEST_F(SearchFiles, SizeAndCreationFilters) {
    sizes_ = {{"empty.bin", 0}, {"ten.bin", 10}, {"hundred.bin", 100}};
    index({"folder/", "empty.bin", "ten.bin", "hundred.bin", "gone.bin"});
    // Every entry was created moments ago, so a window from an hour before to an hour after now
    // holds them all. A window starting an hour ahead, or ending an hour back, holds none.
    const int64_t now = std::time(nullptr);
    struct Case {
        uint64_t min_size, max_size;
        int64_t min_created, max_created;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {0, 0, INT64_MIN, INT64_MAX, {p("folder"), p("empty.bin")}},
        {10, 100, INT64_MIN, INT64_MAX, {p("ten.bin"), p("hundred.bin")}},
        {11, 99, INT64_MIN, INT64_MAX, {}},
        {1, UINT64_MAX, INT64_MIN, INT64_MAX, {p("ten.bin"), p("hundred.bin")}},
        {0,
         UINT64_MAX,
         0,
         INT64_MAX,
         {p("folder"), p("empty.bin"), p("ten.bin"), p("hundred.bin")}},
        {0, UINT64_MAX, now + 3600, INT64_MAX, {}},
        {0, UINT64_MAX, INT64_MIN, now - 3600, {}},
        {0, 10, now - 3600, now + 3600, {p("folder"), p("empty.bin"), p("ten.bin")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paths_of(search_json("", nullptr, 0, c.min_size, c.max_size, c.min_created,
                                       c.max_created)),
                  c.paths)
            << c.min_size << ".." << c.max_size << " " << c.min_created << ".." << c.max_created;
}

// Of the four records, only a.txt and locked/inner.txt are answered. The missing file and the path
// under a plain file are dropped, while the record inside the directory without permissions is
// still a hit, with size and times all 0.
TEST_F(SearchFiles, HitMetadataAndItsFailures) {
#ifdef _WIN32
    GTEST_SKIP() << "sets file times and permissions with POSIX calls";
#else
    drive_.write("a.txt", "12345");
    // Leaves the access time as it is (UTIME_OMIT) and sets the modification time to 1600000000,
    // which the answer must report as modifiedUnix.
    const timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, drive_.host_path("a.txt").c_str(), times, 0), 0);
    drive_.write("locked/inner.txt", "x");
    ::chmod(drive_.host_path("locked").c_str(), 0);
    test::install_index({{drive_.engine_path("a.txt")},
                         {drive_.engine_path("gone.txt")},            // file not found
                         {drive_.engine_path("a.txt/under.txt")},     // path not found
                         {drive_.engine_path("locked/inner.txt")}});  // access denied
    const int64_t before = std::time(nullptr);
    std::string json;
    {
        const test::posix::PermissionsObeyed obeyed;
        json = search_json("");
    }
    const std::string created = "\"createdUnix\":";
    // find returns the first createdUnix, which belongs to a.txt because it comes first in index
    // order; stoll stops at the following comma.
    const size_t at = json.find(created) + created.size();
    const int64_t created_unix = std::stoll(json.substr(at));
    // The creation time is never set by the test, so it must fall between ten minutes before and
    // one second after the search. It is then spliced into the exact JSON expected.
    EXPECT_LE(created_unix, before + 1);
    EXPECT_GE(created_unix, before - 600);
    EXPECT_EQ(json,
              "[{\"name\":\"a.txt\",\"path\":\"S:\\\\a.txt\",\"extension\":\"txt\","
              "\"size\":5,\"createdUnix\":" +
                  std::to_string(created_unix) +
                  ",\"modifiedUnix\":1600000000,\"isDirectory\":false},"
                  "{\"name\":\"inner.txt\",\"path\":\"S:\\\\locked\\\\inner.txt\","
                  "\"extension\":\"txt\",\"size\":0,\"createdUnix\":0,\"modifiedUnix\":0,"
                  "\"isDirectory\":false}]");
    // Under a filter a record whose metadata cannot be read is never a hit.
    const test::posix::PermissionsObeyed obeyed;
    EXPECT_EQ(paths_of(search_json("", nullptr, 0, 0, 100)),
              (std::vector<std::string>{p("a.txt")}));
#endif
}

// Both files pass ext:txt by name, but only real.txt holds needle, so content, utf8content and
// ansicontent answer it alone. The UTF-16 variants answer neither file.
TEST_F(SearchFiles, AFifoIsAHitButNeverOpenedForItsContent) {
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs are POSIX files";
#else
    ASSERT_EQ(::mkfifo(drive_.host_path("pipe.txt").c_str(), 0600), 0);
    drive_.write("real.txt", "needle");
    test::install_index({{drive_.engine_path("pipe.txt")}, {drive_.engine_path("real.txt")}});
    EXPECT_EQ(paths_of(search_json("ext:txt")),
              (std::vector<std::string>{p("pipe.txt"), p("real.txt")}));
    // A reader that opened the FIFO would block here for good.
    const std::pair<const char*, std::vector<std::string> > cases[] = {
        {"content:needle", {p("real.txt")}},     {"utf8content:needle", {p("real.txt")}},
        {"ansicontent:needle", {p("real.txt")}}, {"utf16content:needle", {}},
        {"utf16becontent:needle", {}},
    };
    for (const auto& [query, paths] : cases)
        EXPECT_EQ(paths_of(search_json(query)), paths) << query;
#endif
}

}  // namespace
}  // namespace kavo
