// The USN block walker on hand-made blocks, and path resolution through a directory map.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "os/os.h"
#include "src/scan/scanners.h"
#include "src/scan/usn_records.h"

namespace kavo {
namespace {

namespace at = os::usn_record;

// One record for make_block to write; the defaults give a well-formed version-2 record named "n"
// with frn 1.
struct RawRecord {
    uint64_t frn = 1;
    std::u16string name = u"n";
    uint32_t length = 0;  // 0: the natural length, rounded up to 8
    uint16_t version = 2;
    int nameLengthExtra = 0;  // bytes added to the name length field
};

// Copies the value's bytes in host order, so unaligned offsets are fine; the caller must already
// have sized the block to hold them.
template <typename T>
void put(std::vector<unsigned char>& block, size_t offset, T value) {
    std::memcpy(block.data() + offset, &value, sizeof value);
}

// The 8-byte cursor, then the records back to back.
std::vector<unsigned char> make_block(const std::vector<RawRecord>& records) {
    // Eight filler bytes take the cursor's place, so the first record starts at offset 8.
    std::vector<unsigned char> block(8, 0xAB);
    for (const RawRecord& r : records) {
        // The name offset plus two bytes per UTF-16 unit, rounded up to a multiple of 8: 61
        // becomes 64, and 64 stays 64.
        const uint32_t natural = (at::file_name + 2 * r.name.size() + 7) & ~size_t{7};
        const uint32_t length = r.length != 0 ? r.length : natural;
        const size_t start = block.size();
        block.resize(start + std::max<size_t>(length, natural), 0);
        put<uint32_t>(block, start + at::record_length, length);
        put<uint16_t>(block, start + at::major_version, r.version);
        put<uint64_t>(block, start + at::file_reference_number, r.frn);
        put<uint64_t>(block, start + at::parent_file_reference_number, 5);
        put<uint32_t>(block, start + at::reason, 0x100);
        put<uint32_t>(block, start + at::file_attributes, 0x10);
        // nameLengthExtra overstates the name's byte count, making the name run past the end of
        // the record.
        put<uint16_t>(block, start + at::file_name_length,
                      static_cast<uint16_t>(2 * r.name.size() + r.nameLengthExtra));
        put<uint16_t>(block, start + at::file_name_offset, at::file_name);
        std::memcpy(block.data() + start + at::file_name, r.name.data(), 2 * r.name.size());
        block.resize(start + length);
    }
    return block;
}

// Returns the frn of each record the walker accepts, in order, reading only the first `length`
// bytes of the block.
std::vector<uint64_t> walk(const std::vector<unsigned char>& block, size_t length) {
    std::vector<uint64_t> frns;
    UsnRecordWalker walker(block.data(), length);
    for (UsnRecord record; walker.next(record);) frns.push_back(record.frn);
    return frns;
}

TEST(UsnRecordWalker, ReadsEveryFieldOfARecord) {
    // The é checks that the name is read as UTF-16, and the second next() checks that one record
    // ends the block.
    const auto block = make_block({{.frn = 42, .name = u"caf\u00e9.txt"}});
    UsnRecordWalker walker(block.data(), block.size());
    UsnRecord record;
    ASSERT_TRUE(walker.next(record));
    EXPECT_EQ(record.frn, 42u);
    EXPECT_EQ(record.parentFrn, 5u);
    EXPECT_EQ(record.reason, 0x100u);
    EXPECT_EQ(record.attributes, 0x10u);
    EXPECT_EQ(record.name(), u"caf\u00e9.txt");
    EXPECT_FALSE(walker.next(record));
}

TEST(UsnRecordWalker, SkipsOrStopsAtMalformedRecords) {
    struct Case {
        const char* what;
        std::vector<RawRecord> records;
        std::vector<uint64_t> taken;
    } cases[] = {
        {"shorter than 64 bytes is skipped",
         {{.frn = 1, .name = u"", .length = 56}, {.frn = 2}},
         {2}},
        {"another major version is skipped", {{.frn = 1, .version = 3}, {.frn = 2}}, {2}},
        {"a name past the record is skipped", {{.frn = 1, .nameLengthExtra = 16}, {.frn = 2}}, {2}},
        {"well-formed records are all taken", {{.frn = 1}, {.frn = 2}, {.frn = 3}}, {1, 2, 3}},
    };
    // The malformed records come first: each is skipped and the walk goes on to the record after
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto block = make_block(c.records);
        EXPECT_EQ(walk(block, block.size()), c.taken);
    }

    // A record length of zero ends the block even when bytes follow.
    auto block = make_block({{.frn = 1}, {.frn = 2}});
    // Both records share the default name and so the same length L, and the block is 8 + 2L bytes;
    // half of that plus 4 is L + 8, the start of the second record, where the zero is written.
    const size_t second = block.size() / 2 + 4;
    put<uint32_t>(block, second, 0);
    EXPECT_EQ(walk(block, block.size()), (std::vector<uint64_t>{1}));
    // A record running past the returned length is not taken.
    block = make_block({{.frn = 1}, {.frn = 2}});
    // One byte short cuts into the second record, so only the first record is taken.
    EXPECT_EQ(walk(block, block.size() - 1), (std::vector<uint64_t>{1}));
    // The 8-byte header alone holds no record.
    EXPECT_TRUE(walk(block, 8).empty());
}

TEST(ResolveFrnPath, FollowsParentsToTheRoot) {
    const uint64_t root = 5;
    // Each frn maps to its parent, name and folder flag. The root is its own parent, the orphan's
    // parent 99 is absent from the map, and 30 and 31 point at each other.
    const DirectoryMap map = {
        {root, {root, u"", true}},   {10, {root, u"docs", true}},
        {11, {10, u"a.txt", false}}, {20, {99, u"orphan", false}},  // parent never enumerated
        {30, {31, u"x", true}},      {31, {30, u"y", true}},        // a loop of parent links
    };
    struct Case {
        uint64_t frn;
        bool resolved;
        std::u16string path;
    } cases[] = {
        {10, true, u"C:\\docs"}, {11, true, u"C:\\docs\\a.txt"},
        {root, true, u"C:\\"},   {20, false, u""},
        {30, false, u""},
    };
    PathCache cache{{root, u"C:\\"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frn);
        // A fresh set for each row; it must be empty again after the call, on success and on
        // failure alike.
        FrnSet visiting;
        std::u16string path;
        EXPECT_EQ(resolve_frn_path(c.frn, root, u"C:\\", map, cache, visiting, path), c.resolved);
        if (c.resolved) {
            EXPECT_EQ(path, c.path);
        }
        EXPECT_TRUE(visiting.empty());
    }
    EXPECT_EQ(cache.at(10), u"C:\\docs");
    EXPECT_FALSE(cache.contains(30));  // failures are not cached
}

#ifndef _WIN32
#include <pthread.h>

// Runs `work` on a thread with a small stack: a resolution that used one call per level would
// run out of it.
template <typename Work>
void on_small_stack(Work work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A 256 KiB stack for the new thread.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    // The capture-free lambda converts to the function pointer pthread_create needs, and it
    // receives a pointer to `work`, which stays alive until the join.
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void* {
                      (*static_cast<Work*>(argument))();
                      return nullptr;
                  },
                  &work),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(ResolveFrnPath, DeepChainsNeedNoStack) {
    // A chain of 6000 folders, each named "d", where frn n has parent n - 1 down to the root 0,
    // which is not in the map. The path is "C:\" plus "d" plus 5999 copies of "\d": 3 + 1 + 11998
    // = 12002 units.
    constexpr uint64_t kDepth = 6000;
    DirectoryMap map;
    for (uint64_t frn = 1; frn <= kDepth; ++frn) map[frn] = {frn - 1, u"d", true};
    bool resolved = false;
    std::u16string path;
    // The cache and the visiting set are built on the small-stack thread; resolved and path are
    // captured by reference and read only after the join.
    on_small_stack([&] {
        PathCache cache;
        FrnSet visiting;
        resolved = resolve_frn_path(kDepth, 0, u"C:\\", map, cache, visiting, path);
    });
    ASSERT_TRUE(resolved);
    EXPECT_EQ(path.size(), 3 + 2 * kDepth - 1);
}
#endif

}  // namespace
}  // namespace kavo
