// The duplicate finder against real files on a temporary drive.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "duplicate_memory_files.h"
#include "include/kavo_engine.h"
#include "src/duplicates/content_access.h"
#include "src/duplicates/content_hash.h"
#include "src/duplicates/file_compare.h"
#include "temp_drive.h"

namespace kavo {
namespace {

using test::content;

// The content hash written out independently of the finder's code.
uint64_t reference_hash(const std::string& bytes) {
    // Each byte is XORed in and then multiplied, with the result wrapping modulo 2^64. An empty
    // string hashes to the starting constant.
    uint64_t h = 0x14650fb0739d0383ull;
    for (const unsigned char b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

std::string take(char* text) {
    // A null result is turned into a message that carries the engine's last error, so a failing
    // expectation shows why the call failed.
    if (text == nullptr) return std::string("<null>: ") + kavo_last_error();
    std::string copy = text;
    kavo_free_string(text);
    return copy;
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search restarts one byte after each hit, so overlapping occurrences are counted too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class DuplicateDiskTest : public test::MemoryFilesTest {
protected:
    test::TempDrive drive{u'Q'};

    // Writes the files and indexes them (and any extra entries) in the order given.
    void index(const std::vector<std::pair<std::string, std::string>>& files,
               std::vector<test::IndexEntry> extra = {}) {
        // Files are written and indexed first, then the extra entries are added. Extras can name
        // folders, FIFOs or paths that were never written.
        std::vector<test::IndexEntry> entries;
        for (const auto& [relative, bytes] : files) {
            drive.write(relative, bytes);
            entries.push_back({drive.engine_path(relative), false});
        }
        entries.insert(entries.end(), extra.begin(), extra.end());
        test::install_ready_index(entries);
    }
};

TEST_F(DuplicateDiskTest, ThreeIdenticalFilesFormOneGroupCappedAtTheFileLimit) {
    // 5 MiB is 5242880 bytes, which is 0x500000, the first part of the group id. Three copies give
    // a totalBytes of 15728640.
    const std::string bytes = content(5 * 1024 * 1024, 1);
    const auto before = std::chrono::system_clock::now();
    index({{"c.bin", bytes},
           {"sub/a.bin", bytes},
           {"b.bin", bytes},
           {"other.bin", content(4096, 2)}});

    // fileCount still reports all 3 copies, but the test expects only two listed files under the
    // last argument, 2. c.bin, indexed first, is expected first.
    const std::string json = take(kavo_find_duplicates_json(1, 10, 2));

    // 16 hex digits plus the terminating null.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(reference_hash(bytes)));
    EXPECT_EQ(json.rfind("[{\"groupId\":\"0000000000500000-" + std::string(hash) +
                             "-00000000\","
                             "\"size\":5242880,\"totalBytes\":15728640,\"fileCount\":3,\"files\":["
                             "{\"name\":\"c.bin\",\"path\":\"Q:\\\\c.bin\",\"size\":5242880,",
                         0),
              0u)
        << json;
    EXPECT_NE(json.find("{\"name\":\"a.bin\",\"path\":\"Q:\\\\sub\\\\a.bin\",\"size\":5242880,"),
              std::string::npos);
    EXPECT_EQ(count_of(json, "\"name\""), 2u);

    const auto modified_at = json.find("\"modifiedUnix\":");
    ASSERT_NE(modified_at, std::string::npos);
    // 15 is the length of "\"modifiedUnix\":", so the number is parsed from just after the key.
    const long long modified = std::stoll(json.substr(modified_at + 15));
    const long long started =
        std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count();
    // The file was written after `before`, so the limits allow one second of rounding below and a
    // generous margin above for a slow run.
    EXPECT_GE(modified, started - 1);
    EXPECT_LE(modified, started + 600);
}

TEST_F(DuplicateDiskTest, FilesThatDifferInTheFirstMiddleOrLastByteAreNotDuplicates) {
    const std::string base = content(300 * 1024, 3);
    std::string first = base, middle = base, last = base;
    first[0] ^= 1;
    // In a 300 KiB file the first and last 64 KiB cover bytes 0–64K and 236K–300K. A change at 150
    // KiB therefore leaves the edges equal, and only the full hash can tell middle apart from base
    // and copy.
    middle[150 * 1024] ^= 1;
    last.back() ^= 1;
    index({{"base", base}, {"first", first}, {"middle", middle}, {"last", last}, {"copy", base}});

    const std::string json = take(kavo_find_duplicates_json(1, 10, 10));

    EXPECT_EQ(count_of(json, "\"groupId\""), 1u) << json;
    EXPECT_NE(json.find("\"fileCount\":2,\"files\":[{\"name\":\"base\""), std::string::npos);
    EXPECT_NE(json.find("{\"name\":\"copy\""), std::string::npos);
    // 5 records, the scan's end, 5 partial hashes, full hashes only for the three whose edges
    // agree, and the 2 of them with one full hash placed into their cluster.
    EXPECT_NE(take(kavo_duplicate_scan_status_json())
                  .find("\"scannedFiles\":16,\"totalFiles\":16,\"groupsFound\":1,"
                        "\"progressPercent\":100.00}"),
              std::string::npos);
}

TEST_F(DuplicateDiskTest, FoldersFifosSmallAndVanishedFilesAreNeverMembers) {
    const std::string big = content(64 * 1024, 4);
    const std::string small = content(100, 5);
    drive.mkdir("folder");
#ifndef _WIN32  // on Windows the name stays missing, which must be refused the same way
    ASSERT_EQ(::mkfifo(drive.host_path("fifo").c_str(), 0600), 0);
#endif
    // The small pair is identical, but with 1000 as the first argument it is expected to form no
    // group. The folder, the FIFO and the missing "gone" are index entries that must never become
    // members.
    index({{"big1", big}, {"big2", big}, {"small1", small}, {"small2", small}},
          {{drive.engine_path("folder"), true},
           {drive.engine_path("fifo"), false},
           {drive.engine_path("gone"), false}});

    const std::string json = take(kavo_find_duplicates_json(1000, 10, 10));

    EXPECT_EQ(count_of(json, "\"groupId\""), 1u) << json;
    EXPECT_EQ(count_of(json, "\"name\""), 2u);
    EXPECT_NE(json.find("\"name\":\"big1\""), std::string::npos);
    EXPECT_NE(take(kavo_duplicate_scan_status_json()).find("\"scannedFiles\":14,\"totalFiles\":14"),
              std::string::npos);
}

TEST_F(DuplicateDiskTest, ReadsFailWithoutBlockingOnWhatIsNotARegularFile) {
    const std::string bytes = content(200 * 1024, 6);
    drive.write("one", bytes);
    drive.write("two", bytes);
    drive.write("prefix", bytes.substr(0, 100 * 1024));
    // The changed byte at 199 KiB lies inside the last 64 KiB, so this file differs from one in
    // content but not in size.
    drive.write("changed", std::string(bytes).replace(199 * 1024, 1, "#"));
    drive.mkdir("folder");
#ifndef _WIN32  // on Windows the name stays missing, which must be refused the same way
    ASSERT_EQ(::mkfifo(drive.host_path("fifo").c_str(), 0600), 0);
#endif

    struct Case {
        const char* path;
        bool partial, full;
    };
    const Case cases[] = {{"one", true, true},
                          {"fifo", false, false},
                          {"folder", false, false},
                          {"gone", false, false},
                          // Shorter than its recorded size: the edges cannot be read, while the
                          // full hash reads to the end whatever the size says.
                          {"prefix", false, true}};
    // A FIFO with no writer would hold a plain blocking open, so these calls must return false
    // rather than hang.
    for (const Case& c : cases) {
        // Only the path and the recorded size, 200 KiB for every case, are filled in; the hash
        // depends on these.
        const DuplicateFileRecord file{u"", drive.engine_path(c.path), bytes.size(), 0, 0};
        uint64_t hash = 0;
        EXPECT_EQ(partial_hash(file, hash), c.partial) << c.path;
        EXPECT_EQ(full_hash(file, hash), c.full) << c.path;
    }

    uint64_t hash = 0;
    // The finder's full hash of a plain file must equal the separate loop above.
    ASSERT_TRUE(full_hash({u"", drive.engine_path("one"), bytes.size(), 0, 0}, hash));
    EXPECT_EQ(hash, reference_hash(bytes));

    struct Pair {
        const char* a;
        const char* b;
        bool equal;
    };
    const Pair pairs[] = {{"one", "two", true},     {"one", "changed", false},
                          {"one", "prefix", false}, {"prefix", "one", false},
                          {"one", "fifo", false},   {"fifo", "one", false},
                          {"one", "gone", false},   {"one", "folder", false}};
    // Each pair is tried in both orders, so a shorter or unreadable file fails the comparison
    // whichever side it is on.
    for (const Pair& p : pairs)
        EXPECT_EQ(files_equal(drive.engine_path(p.a), drive.engine_path(p.b)), p.equal)
            << p.a << " vs " << p.b;
}

TEST_F(DuplicateDiskTest, HashingSideBySideMatchesOneFileAtATime) {
    // Lengths around the 64 KiB edges and the 1 MiB read size, and files that fail.
    const std::vector<std::pair<std::string, std::string>> contents = {
        {"tiny", content(10, 7)},
        {"edge", content(64 * 1024, 8)},
        {"overlap", content(100 * 1024, 9)},
        {"chunks", content(2 * 1024 * 1024 + 3, 10)},
        {"chunk", content(1024 * 1024, 11)},
        {"empty", ""}};
    for (const auto& [name, bytes] : contents) drive.write(name, bytes);
#ifndef _WIN32  // on Windows the name stays missing, which must be refused the same way
    ASSERT_EQ(::mkfifo(drive.host_path("fifo").c_str(), 0600), 0);
#endif
    std::vector<DuplicateFileRecord> files;
    for (const auto& [name, bytes] : contents)
        files.push_back({u"", drive.engine_path(name), bytes.size(), 0, 0});
    files.push_back({u"", drive.engine_path("fifo"), 100, 0, 0});
    files.push_back({u"", drive.engine_path("gone"), 100, 0, 0});
    // This record claims 500 bytes for a 10-byte file, so it fails the way "prefix" does above.
    files.push_back({u"", drive.engine_path("tiny"), 500, 0, 0});  // shorter than recorded

    struct Expected {
        bool partial_ok, full_ok;
        uint64_t partial, full;
    };
    std::vector<Expected> expected;
    // Hashing one file at a time gives the reference results for the lane functions below.
    for (const DuplicateFileRecord& file : files) {
        Expected e{};
        e.partial_ok = partial_hash(file, e.partial);
        e.full_ok = full_hash(file, e.full);
        expected.push_back(e);
    }
    // "chunks" is 2 MiB plus 3 bytes, so it spans two full 1 MiB reads and a 3-byte tail, and its
    // full hash is also checked against the reference loop.
    EXPECT_EQ(expected[3].full, reference_hash(contents[3].second));

    // Every run of up to four consecutive files, as a worker takes them.
    for (size_t start = 0; start < files.size(); ++start) {
        // There are nine files, so each start is tried with every count up to kHashLanes that
        // stays within the list.
        for (size_t count = 1; count <= kHashLanes && start + count <= files.size(); ++count) {
            std::vector<const DuplicateFileRecord*> lane_files;
            for (size_t i = start; i < start + count; ++i) lane_files.push_back(&files[i]);
            uint64_t partial[kHashLanes] = {}, full[kHashLanes] = {};
            uint8_t partial_ok[kHashLanes] = {}, full_ok[kHashLanes] = {};
            partial_hashes(lane_files.data(), count, partial, partial_ok);
            full_hashes(lane_files.data(), count, full, full_ok);
            for (size_t i = 0; i < count; ++i) {
                const Expected& e = expected[start + i];
                EXPECT_EQ(partial_ok[i] != 0, e.partial_ok) << start << "+" << i;
                EXPECT_EQ(full_ok[i] != 0, e.full_ok) << start << "+" << i;
                // Hash values are compared only where the single-file call succeeded, since
                // nothing is expected of a failed lane's value.
                if (e.partial_ok) {
                    EXPECT_EQ(partial[i], e.partial) << start << "+" << i;
                }
                if (e.full_ok) {
                    EXPECT_EQ(full[i], e.full) << start << "+" << i;
                }
            }
        }
    }
}

TEST_F(DuplicateDiskTest, ALargeBucketFindsItsDuplicates) {
    std::vector<std::pair<std::string, std::string>> files;
    // All 30 files have the same size, so the size alone can separate none of them, and only three
    // share content.
    for (uint32_t i = 0; i < 30; ++i)
        files.push_back({"u" + std::to_string(i), content(150 * 1024, 100 + i)});
    // u7 and u13 become copies of u22, and u7, the first indexed, is expected to lead the group.
    files[7].second = files[22].second;
    files[13].second = files[22].second;
    index(files);

    const std::string json = take(kavo_find_duplicates_json(1, 10, 10));
    EXPECT_EQ(count_of(json, "\"groupId\""), 1u) << json;
    EXPECT_NE(json.find("\"fileCount\":3,\"files\":[{\"name\":\"u7\""), std::string::npos);
    EXPECT_NE(json.find("{\"name\":\"u13\""), std::string::npos);
    EXPECT_NE(json.find("{\"name\":\"u22\""), std::string::npos);
}

}  // namespace
}  // namespace kavo
