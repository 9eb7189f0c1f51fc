#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "duplicate_memory_files.h"
#include "src/duplicates/duplicate_groups.h"
#include "src/duplicates/worker_threads.h"

namespace kavo {
namespace {

using test::content;
using test::kCollidingAccess;
using test::kMemoryAccess;

class DuplicateGroupsTest : public test::MemoryFilesTest {
protected:
    static std::vector<std::u16string> member_paths(const DuplicateGroupRecord& group) {
        std::vector<std::u16string> paths;
        for (const DuplicateFileRecord& file : group.files) paths.push_back(file.path);
        return paths;
    }
};

TEST_F(DuplicateGroupsTest, GroupsIdenticalFilesWithMembersInIndexOrder) {
    const std::string a = content(300, 1);
    const std::string b = content(1000, 2);
    add_files({{u"C:\\x\\a3.bin", a},
               {u"C:\\x\\b1.bin", b},
               {u"C:\\x\\other.bin", content(1000, 3)},
               {u"C:\\x\\a1.bin", a},
               {u"C:\\y\\b2.bin", b},
               {u"C:\\x\\a2.bin", a}});

    const auto groups = build_duplicate_groups(1, 100, 2, kMemoryAccess);

    ASSERT_EQ(groups.size(), 2u);
    // b wastes 1000 bytes, a wastes 600.
    EXPECT_EQ(groups[0].size, 1000u);
    EXPECT_EQ(groups[0].fileCount, 2u);
    EXPECT_EQ(groups[0].totalBytes, 2000u);
    EXPECT_EQ(member_paths(groups[0]),
              (std::vector<std::u16string>{u"C:\\x\\b1.bin", u"C:\\y\\b2.bin"}));
    EXPECT_EQ(groups[1].fileCount, 3u);
    EXPECT_EQ(groups[1].totalBytes, 900u);
    EXPECT_EQ(member_paths(groups[1]),
              (std::vector<std::u16string>{u"C:\\x\\a3.bin", u"C:\\x\\a1.bin"}));

    const DuplicateFileRecord& first = groups[1].files[0];
    EXPECT_EQ(first.name, u"a3.bin");
    EXPECT_EQ(first.size, 300u);
    EXPECT_EQ(first.createdUnix, 1300);
    EXPECT_EQ(first.modifiedUnix, 2300);

    const uint64_t hash_a = test::memory_hash(kContentHashSeed, a);
    const std::string id = groups[1].groupId;
    ASSERT_EQ(id.size(), 42u);
    EXPECT_EQ(id.substr(0, 34), format_group_id(300, hash_a, 0).substr(0, 34));
    // Sequence numbers are handed out in visiting order and are distinct.
    EXPECT_NE(groups[0].groupId.substr(34), groups[1].groupId.substr(34));
    EXPECT_EQ(dup_groups.load(), 2u);
}

TEST_F(DuplicateGroupsTest, SameEdgesDifferentMiddleIsNoGroup) {
    std::string one = content(200 * 1024, 7);
    std::string two = one;
    two[100 * 1024] ^= 1;
    std::string first = one;
    first[0] ^= 1;
    std::string last = one;
    last.back() ^= 1;
    add_files({{u"C:\\one", one}, {u"C:\\two", two}, {u"C:\\first", first}, {u"C:\\last", last}});

    EXPECT_TRUE(build_duplicate_groups(1, 100, 10, kMemoryAccess).empty());
    // metadata 4, the scan's end, partial 4, full hashing only for the pair whose edges agree;
    // all done but the end.
    EXPECT_EQ(dup_total.load(), 4u + 1u + 4u + 2u);
    EXPECT_EQ(dup_scanned.load(), dup_total.load() - 1);
    EXPECT_TRUE(test::comparisons.empty());
}

TEST_F(DuplicateGroupsTest, EqualHashesAreConfirmedByteByByte) {
    const std::string same = content(500, 11);
    add_files({{u"C:\\A", same},
               {u"C:\\B", content(500, 12)},
               {u"C:\\C", same},
               {u"C:\\D", content(700, 13)},
               {u"C:\\E", content(700, 14)}});

    const auto groups = build_duplicate_groups(1, 100, 10, kCollidingAccess);

    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(member_paths(groups[0]), (std::vector<std::u16string>{u"C:\\A", u"C:\\C"}));
    // Every file is compared with the first member of each cluster made so far, in order.
    std::vector<std::pair<std::u16string, std::u16string>> sorted = test::comparisons;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::pair<std::u16string, std::u16string>>{
                          {u"C:\\A", u"C:\\B"}, {u"C:\\A", u"C:\\C"}, {u"C:\\D", u"C:\\E"}}));
}

TEST_F(DuplicateGroupsTest, SmallFilesFoldersAndVanishedFilesAreNeverMembers) {
    const std::string big = content(2000, 21);
    const std::string small = content(999, 22);
    add_files(
        {{u"C:\\big1", big}, {u"C:\\big2", big}, {u"C:\\small1", small}, {u"C:\\small2", small}});
    {
        std::vector<test::IndexEntry> entries;
        for (const auto& [path, bytes] : test::memory_files) entries.push_back({path, false});
        entries.push_back({u"C:\\folder", true});
        entries.push_back({u"C:\\gone", false});
        test::memory_files[u"C:\\folder"] = big;  // a folder is skipped without a read
        test::install_ready_index(entries);
    }

    const auto groups = build_duplicate_groups(1000, 100, 10, kMemoryAccess);

    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(member_paths(groups[0]), (std::vector<std::u16string>{u"C:\\big1", u"C:\\big2"}));
    // All six records count once in the metadata stage; then the scan's end, 2 partial and 2
    // full hashes, and the 2 members placed into their cluster.
    EXPECT_EQ(dup_total.load(), 6u + 1u + 2u + 2u + 2u);
    EXPECT_EQ(dup_scanned.load(), 12u);
}

TEST_F(DuplicateGroupsTest, StopsAtMaxGroups) {
    std::vector<std::pair<std::u16string, std::string>> files;
    for (uint32_t set = 0; set < 4; ++set) {
        const std::string bytes = content(100 + set, 30 + set);
        files.push_back({u"C:\\s" + std::u16string(1, u'0' + set) + u"a", bytes});
        files.push_back({u"C:\\s" + std::u16string(1, u'0' + set) + u"b", bytes});
    }
    add_files(files);

    EXPECT_EQ(build_duplicate_groups(1, 1, 10, kMemoryAccess).size(), 1u);
    EXPECT_EQ(dup_groups.load(), 1u);
    EXPECT_LT(dup_scanned.load(), dup_total.load());
}

TEST_F(DuplicateGroupsTest, EmptyIndexFindsNothing) {
    test::install_ready_index({});
    EXPECT_TRUE(build_duplicate_groups(1, 10, 10, kMemoryAccess).empty());
    EXPECT_EQ(dup_total.load(), 0u);
    EXPECT_EQ(dup_scanned.load(), 0u);
}

std::atomic<uint64_t> hashed_before_cancel{0};

bool cancelling_hash(const DuplicateFileRecord& file, uint64_t& hash) {
    dup_cancel.store(true);
    ++hashed_before_cancel;
    return test::memory_partial_hash(file, hash);
}

// Each hash asks for the cancel, so a worker takes one batch of files at most and the bucket is
// left unfinished when it holds more files than all the workers' batches together.
TEST_F(DuplicateGroupsTest, CancelEndsTheScanAndLeavesTheCountsWhereTheyStood) {
    const uint64_t files = worker_count(UINT32_MAX) * kHashLanes + 1;
    const std::string same = content(400, 41);
    std::vector<std::pair<std::u16string, std::string>> bucket;
    for (uint64_t i = 0; i < files; ++i)
        bucket.push_back({test::w("C:\\f") + test::w(std::to_string(i).c_str()), same});
    add_files(bucket);
    hashed_before_cancel.store(0);
    const ContentAccess access{test::memory_metadata, test::each_file<cancelling_hash>,
                               test::each_file<test::memory_full_hash>, test::memory_files_equal};

    EXPECT_TRUE(build_duplicate_groups(1, 10, 10, access).empty());
    // The metadata of every file, the scan's end and the partial hashes; of these, what was done.
    EXPECT_EQ(dup_total.load(), files + 1 + files);
    EXPECT_LT(hashed_before_cancel.load(), files);
    EXPECT_EQ(dup_scanned.load(), files + hashed_before_cancel.load());
    EXPECT_TRUE(test::comparisons.empty());
}

// Many small buckets, which the workers hash ahead of the scan, and one large partial-hash group
// with two members that differ in the middle: ids, members and progress are those of a scan that
// takes one run after the other, also when it stops at maxGroups.
TEST_F(DuplicateGroupsTest, ReadingAheadKeepsTheVisitingOrderAndTheProgressTotals) {
    constexpr size_t kLarge = 200 * 1024;
    const std::string base = content(kLarge, 50);
    const auto path = [](const char* prefix, uint32_t n, const char* suffix = "") {
        return test::w(prefix) + test::w(std::to_string(n).c_str()) + test::w(suffix);
    };
    std::vector<std::pair<std::u16string, std::string>> files;
    std::vector<std::u16string> copies;
    for (uint32_t i = 0; i < 30; ++i) {
        copies.push_back(path("C:\\big\\c", i));
        files.push_back({copies.back(), base});
        if (i == 3 || i == 10) {
            std::string middle = base;
            middle[kLarge / 2] ^= static_cast<char>(i);
            files.push_back({path("C:\\big\\m", i), middle});
        }
    }
    // Sizes 100 to 159: an identical pair for even sizes, two different files for odd ones.
    for (uint32_t size = 100; size < 160; ++size) {
        files.push_back({path("C:\\s\\", size, "a"), content(size, size)});
        files.push_back({path("C:\\s\\", size, "b"), content(size, size + size % 2)});
    }
    add_files(files);
    const uint64_t records = files.size();

    struct Case {
        uint32_t maxGroups;
        size_t groups;
        uint64_t total;  // beyond the metadata stage
    };
    // The scan's end and the 152 partial hashes always; then per group reached, its full hashes
    // and the members of its same-hash groups placed: the large one 32 and 30, a small pair 2 and
    // 2.
    const Case cases[] = {
        {1000, 31, 1 + 152 + 32 + 30 + 30 * (2 + 2)},
        {5, 5, 1 + 152 + 32 + 30 + 4 * (2 + 2)},  // large, then sizes 159 to 152
        {1, 1, 1 + 152 + 32 + 30},
    };
    for (const Case& c : cases) {
        dup_scanned.store(0);
        dup_total.store(0);
        const auto groups = build_duplicate_groups(1, c.maxGroups, 400, kMemoryAccess);

        ASSERT_EQ(groups.size(), c.groups) << c.maxGroups;
        EXPECT_EQ(dup_total.load(), records + c.total) << c.maxGroups;
        // All but the end once every run was done; less when the scan stopped early.
        if (c.maxGroups == 1000)
            EXPECT_EQ(dup_scanned.load(), dup_total.load() - 1);
        else
            EXPECT_LT(dup_scanned.load(), dup_total.load()) << c.maxGroups;
        for (const DuplicateGroupRecord& group : groups) {
            if (group.size == kLarge) {
                EXPECT_EQ(group.groupId,
                          format_group_id(kLarge, test::memory_hash(kContentHashSeed, base), 0));
                EXPECT_EQ(member_paths(group), copies);
                continue;
            }
            // Even sizes from 158 down take the sequence numbers after the large group's.
            const auto size = static_cast<uint32_t>(group.size);
            const auto sequence = (158 - size) / 2 + 1;
            EXPECT_EQ(group.groupId,
                      format_group_id(
                          size, test::memory_hash(kContentHashSeed, content(size, size)), sequence))
                << c.maxGroups;
            EXPECT_LE(sequence, c.maxGroups - 1) << size;
        }
    }
}

// Every file read checks that the total holds more than is done, so that the scan, still
// running, never reads as complete.
std::atomic<int> short_totals{0};

void check_total() {
    const uint64_t scanned = dup_scanned.load(std::memory_order_acquire);
    if (scanned >= dup_total.load()) short_totals.fetch_add(1);
}

template <void (*Hash)(const DuplicateFileRecord* const*, size_t, uint64_t*, uint8_t*)>
void checked_hash(const DuplicateFileRecord* const* files, size_t count, uint64_t* hashes,
                  uint8_t* succeeded) {
    check_total();
    Hash(files, count, hashes, succeeded);
}

bool checked_equal(const std::u16string& a, const std::u16string& b) {
    check_total();
    return test::memory_files_equal(a, b);
}

// Size runs one after another; every full hash collides, so that the largest run's three files
// are told apart by their bytes alone.
TEST_F(DuplicateGroupsTest, ProgressTotalsAlwaysHoldTheWorkInHand) {
    const std::string triple = content(200 * 1024, 61);
    std::string differs = triple;
    differs[100 * 1024] ^= 1;  // the same first and last 64 KiB
    const std::string pair = content(2000, 62);
    add_files({{u"C:\\p1", pair},
               {u"C:\\t1", triple},
               {u"C:\\u1", content(1000, 63)},
               {u"C:\\t2", differs},
               {u"C:\\p2", pair},
               {u"C:\\u2", content(1000, 64)},
               {u"C:\\t3", triple}});
    short_totals.store(0);
    const ContentAccess access{test::memory_metadata,
                               checked_hash<test::each_file<test::memory_partial_hash>>,
                               checked_hash<test::each_file<test::colliding_hash>>, checked_equal};

    const auto groups = build_duplicate_groups(1, 100, 10, access);

    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(member_paths(groups[0]), (std::vector<std::u16string>{u"C:\\t1", u"C:\\t3"}));
    EXPECT_FALSE(test::comparisons.empty());
    EXPECT_EQ(short_totals.load(), 0);
    // 7 records, the end, 7 partial hashes, full hashes of the 3 + 2 whose edges agree, and their
    // members placed into clusters.
    EXPECT_EQ(dup_total.load(), 7u + 1u + 7u + 5u + 5u);
    EXPECT_EQ(dup_scanned.load(), dup_total.load() - 1);
}

TEST(DuplicateWorkerCount, LeavesHardwareThreadsFree) {
    struct Case {
        uint64_t items;
        unsigned hardware;
        uint64_t expected;
    };
    const Case cases[] = {
        {0, 8, 1},   {3, 8, 3},   {100, 8, 6}, {100, 16, 14}, {100, 4, 3},
        {100, 1, 1}, {100, 2, 1}, {100, 0, 3}, {2, 0, 2},     {1, 16, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(worker_count(c.items, c.hardware), c.expected)
            << c.items << " items, " << c.hardware << " hardware threads";
}

TEST(DuplicateGroupId, SizeHashAndSequenceInFixedWidthHex) {
    EXPECT_EQ(format_group_id(5 * 1024 * 1024, 0xabcdef, 7),
              "0000000000500000-0000000000abcdef-00000007");
    EXPECT_EQ(format_group_id(UINT64_MAX, UINT64_MAX, UINT32_MAX),
              "ffffffffffffffff-ffffffffffffffff-ffffffff");
}

TEST(DuplicateGroupOrder, MoreWastedBytesThenMoreFilesFirst) {
    const auto group = [](uint64_t size, uint32_t count) {
        DuplicateGroupRecord g;
        g.size = size;
        g.fileCount = count;
        return g;
    };
    constexpr uint64_t MiB = 1024 * 1024;
    struct Case {
        DuplicateGroupRecord a, b;
        bool a_first;
    };
    const Case cases[] = {
        {group(MiB, 12), group(10 * MiB, 2), true},  // 11 MiB wasted before 10 MiB
        {group(10 * MiB, 2), group(MiB, 12), false},
        {group(MiB, 3), group(2 * MiB, 2), true},  // equal waste: more files first
        {group(2 * MiB, 2), group(MiB, 3), false},
        {group(MiB, 2), group(MiB, 2), false},
        {group(MiB, 0), group(1, 2), false},  // no files wastes nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(group_order(c.a, c.b), c.a_first)
            << c.a.size << "x" << c.a.fileCount << " vs " << c.b.size << "x" << c.b.fileCount;
}

}  // namespace
}  // namespace kavo
