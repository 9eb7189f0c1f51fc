#include <gtest/gtest.h>
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "src/index/index_store.h"

namespace kavo {
namespace {

// A node name owns its own copy through copies, moves and assignments, at every length.
TEST(NodeNameTest, KeepsItsTextThroughCopiesAndMoves) {
    for (const std::u16string& text :
         std::vector<std::u16string>{u"", u"a", u"seven77", u"a name longer than any small buffer",
                                     std::u16string(300, u'\u00e9')}) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        NodeName name(text);
        EXPECT_EQ(name.size(), text.size());
        EXPECT_EQ(name.empty(), text.empty());
        EXPECT_TRUE(name == text);
        NodeName copy = name;
        NodeName moved = std::move(name);
        EXPECT_TRUE(name.empty());  // NOLINT(bugprone-use-after-move): a moved-from name is empty
        EXPECT_TRUE(copy == text);
        EXPECT_TRUE(moved == text);
        copy = static_cast<const NodeName&>(copy);  // a self-assignment
        EXPECT_TRUE(copy == text);
        moved = NodeName(u"other");
        copy = moved;
        EXPECT_TRUE(copy == u"other");
        moved = std::move(copy);
        EXPECT_TRUE(moved == u"other");
        EXPECT_EQ(std::u16string(moved.view()) + u"!", u"other!");
    }
}

#ifdef __linux__
// Room reserved beyond what is written stays out of memory until it is used: a large page over
// the end of the contents would make the start of the room resident with them.
TEST(RawArrayTest, RoomBeyondTheContentsIsNotResident) {
    constexpr size_t kMiB = size_t{1} << 20;
    RawArray<char> array;
    array.resize(3 * kMiB);
    std::memset(array.data(), 1, array.size());
    array.reserve(8 * kMiB, array.size());
    ASSERT_EQ(reinterpret_cast<uintptr_t>(array.data()) % (2 * kMiB), 0u);
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident(kMiB / page);
    ASSERT_EQ(::mincore(array.data() + 3 * kMiB, kMiB, resident.data()), 0);
    EXPECT_EQ(
        std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }), 0);
    EXPECT_EQ(array[3 * kMiB - 1], 1);
}
#endif

// Puts the process-wide index into a known state for each test.
class IndexStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        hold_ = std::unique_lock<IndexLock>(index_lock);
        VolumeScan empty;
        install_volume_scan(std::move(empty));
    }
    void TearDown() override {
        VolumeScan empty;
        install_volume_scan(std::move(empty));
    }

    static void add(uint64_t frn, const char16_t* path, bool dir = false, uint64_t parent = 5) {
        upsert_record(frn, parent, path, dir);
    }
    static void expect_positions_consistent() {
        ASSERT_EQ(frn_index.size(), index_records.size());
        for (size_t i = 0; i < index_records.size(); ++i)
            EXPECT_EQ(frn_index.at(index_records[i].frn), i);
    }
    static std::vector<std::u16string> paths() {
        std::vector<std::u16string> out;
        for (const FileRecord& r : index_records) out.emplace_back(r.path);
        return out;
    }

private:
    std::unique_lock<IndexLock> hold_;
};

TEST_F(IndexStoreTest, UpsertAppendsUnknownAndOverwritesKnownInPlace) {
    add(10, u"C:\\a");
    add(11, u"C:\\b");
    add(10, u"C:\\a2", true, 7);
    ASSERT_EQ(index_records.size(), 2u);
    EXPECT_EQ(index_records[0].path, u"C:\\a2");
    EXPECT_EQ(index_records[0].parentFrn, 7u);
    EXPECT_TRUE(index_records[0].isDirectory);
    expect_positions_consistent();
}

TEST_F(IndexStoreTest, RemoveByFrnMovesTheLastRecordIntoTheHole) {
    add(1, u"C:\\1");
    add(2, u"C:\\2");
    add(3, u"C:\\3");
    remove_record_by_frn(3);  // the last: only shortens
    EXPECT_EQ(paths(), (std::vector<std::u16string>{u"C:\\1", u"C:\\2"}));
    add(3, u"C:\\3");
    remove_record_by_frn(1);
    EXPECT_EQ(paths(), (std::vector<std::u16string>{u"C:\\3", u"C:\\2"}));
    expect_positions_consistent();
    remove_record_by_frn(99);
    EXPECT_EQ(index_records.size(), 2u);
    expect_positions_consistent();
}

TEST(PathIsUnder, MatchesWholeComponentsIgnoringCase) {
    struct Case {
        const char16_t *path, *prefix;
        bool under;
    };
    const Case cases[] = {
        {u"C:\\Data\\a.txt", u"C:\\DATA", true},
        {u"C:\\Data", u"C:\\data", true},
        {u"C:\\Database", u"C:\\Data", false},
        {u"C:\\Da", u"C:\\Data", false},
        {u"C:\\Data", u"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(path_is_under(c.path, c.prefix), c.under);
}

TEST_F(IndexStoreTest, RemoveRecordsUnderKeepsOrderAndRebuildsPositions) {
    add(1, u"C:\\Data");
    add(2, u"C:\\keep1");
    add(3, u"C:\\data\\x");
    add(4, u"C:\\Database");
    add(5, u"C:\\Data\\y\\z");
    add(6, u"C:\\keep2");
    remove_records_under(u"C:\\Data");
    settle_removals();
    EXPECT_EQ(paths(), (std::vector<std::u16string>{u"C:\\keep1", u"C:\\Database", u"C:\\keep2"}));
    expect_positions_consistent();
    remove_records_under(u"");
    settle_removals();
    EXPECT_EQ(index_records.size(), 3u);
}

TEST_F(IndexStoreTest, RenamePathPrefixRewritesTheSubtreeOnly) {
    set_directory_node(1, {5, u"Old", true});
    set_directory_node(9, {1, u"a", true});
    add(1, u"C:\\Old", true, 5);
    add(2, u"C:\\Old\\a\\b.txt", false, 9);
    add(3, u"C:\\Older\\c", false, 5);
    rename_path_prefix(u"C:\\Old", u"C:\\New", 1, 42);
    EXPECT_EQ(paths(),
              (std::vector<std::u16string>{u"C:\\New", u"C:\\New\\a\\b.txt", u"C:\\Older\\c"}));
    EXPECT_EQ(index_records[0].parentFrn, 42u);
    EXPECT_EQ(index_records[1].parentFrn, 9u);

    rename_path_prefix(u"C:\\New", u"C:\\NEW", 1, 7);  // case-only change: untouched
    EXPECT_EQ(index_records[0].path, u"C:\\New");
    EXPECT_EQ(index_records[0].parentFrn, 42u);
}

// A rename cut short by the clock is finished before anything moves a record: the removal here
// moves the last record, still under its old path, into the hole.
TEST_F(IndexStoreTest, ARenameCutShortIsFinishedBeforeRecordsMove) {
    set_directory_node(1, {5, u"Old", true});
    for (uint64_t frn = 100; frn < 3100; ++frn) add(frn, u"C:\\Old\\f", false, 1);
    add(9, u"C:\\other", false, 5);
    add(3100, u"C:\\Old\\last", false, 1);
    EXPECT_FALSE(rename_path_prefix(u"C:\\Old", u"C:\\New", 1, 5,
                                    std::chrono::steady_clock::time_point::min()));
    EXPECT_TRUE(rename_unfinished());
    remove_record_by_frn(9);
    EXPECT_FALSE(rename_unfinished());
    for (const FileRecord& record : index_records)
        EXPECT_TRUE(record.path == u"C:\\New\\f" || record.path == u"C:\\New\\last") << record.frn;
    EXPECT_EQ(index_records[frn_index.at(3100)].path, u"C:\\New\\last");
    expect_positions_consistent();
}

TEST_F(IndexStoreTest, RemoveDirectoryNodesTakesEveryDepth) {
    add(1, u"C:\\x");
    // A chain whose nodes the map holds in no particular order.
    for (uint64_t frn = 100; frn < 140; ++frn)
        set_directory_node(frn, {frn == 100 ? 5 : frn - 1, u"n", true});
    set_directory_node(5, {5, u"", true});
    set_directory_node(200, {5, u"other", true});
    remove_directory_nodes(100);
    EXPECT_EQ(dir_map.size(), 2u);
    EXPECT_TRUE(dir_map.contains(5));
    EXPECT_TRUE(dir_map.contains(200));
    EXPECT_EQ(index_records.size(), 1u);
    remove_directory_nodes(0);
    EXPECT_EQ(dir_map.size(), 2u);
}

TEST_F(IndexStoreTest, InstallKeepsFoldersOnlyInTheDirectoryMap) {
    VolumeScan scan;
    scan.records = {
        {7, 5, u"C:\\f.txt", false}, {8, 5, u"C:\\d", true}, {7, 8, u"C:\\d\\dup", false}};
    scan.dirMap = {{5, {5, u"", true}}, {7, {5, u"f.txt", false}}, {8, {5, u"d", true}}};
    scan.rootFrn = 5;
    scan.rootPath = u"C:\\";
    install_volume_scan(std::move(scan));
    EXPECT_EQ(dir_map.size(), 2u);
    EXPECT_FALSE(dir_map.contains(7));
    EXPECT_EQ(root_frn, 5u);
    EXPECT_EQ(volume_root, u"C:\\");
    EXPECT_EQ(frn_index.at(7), 2u);  // a later duplicate frn wins
}

// A chain of 40 folders C:\d0\...\d39 with a file in each, beside 300 unrelated files. A deep
// folder is renamed, most records are removed (so the text store compacts), then the top of the
// chain is renamed again: every record still has its own path, whatever moved in the store.
TEST_F(IndexStoreTest, DeepRenamesAndManyDeletesThenCompactionKeepEveryPath) {
    std::map<uint64_t, std::u16string> want;
    const auto put = [&](uint64_t frn, const std::u16string& path, bool dir, uint64_t parent) {
        add(frn, path.c_str(), dir, parent);
        want[frn] = path;
    };
    std::u16string folder = u"C:";
    for (uint64_t level = 0; level < 40; ++level) {
        const std::u16string name =
            u"d" + std::u16string(1, u'0' + level % 10) + std::u16string(level / 10, u'x');
        folder += u"\\" + name;
        const uint64_t parent = level == 0 ? 5 : 1000 + level - 1;
        set_directory_node(1000 + level, {parent, name, true});
        put(1000 + level, folder, true, parent);
        put(2000 + level, folder + u"\\f.txt", false, 1000 + level);
    }
    set_directory_node(4000, {5, u"other", true});
    for (uint64_t k = 0; k < 300; ++k)
        put(3000 + k, u"C:\\other\\x" + std::u16string(1 + k % 7, u'y') + u".bin", false, 4000);
    set_directory_node(5000, {5, u"moved", true});
    // Renames folder frn from `from` to `to`, under `parent`.
    const auto rename = [&](const std::u16string& from, const std::u16string& to, uint64_t frn,
                            uint64_t parent) {
        set_directory_node(frn, {parent, to.substr(to.rfind(u'\\') + 1), true});
        rename_path_prefix(from, to, frn, parent);
        for (auto& [frn, path] : want)
            if (path_is_under(path, from)) path = to + path.substr(from.size());
    };
    const auto expect_every_path = [&] {
        ASSERT_EQ(index_records.size(), want.size());
        for (const FileRecord& record : index_records)
            EXPECT_EQ(record.path, want.at(record.frn)) << record.frn;
        expect_positions_consistent();
    };

    const std::u16string deep(index_records[frn_index.at(1000 + 19)].path);
    rename(deep, u"C:\\moved\\deeper", 1000 + 19, 5000);
    expect_every_path();

    const size_t text_before = index_records.text_units();
    for (uint64_t k = 0; k < 300; k += 10) {
        for (uint64_t j = k; j < k + 9; ++j) {
            remove_record_by_frn(3000 + j);
            want.erase(3000 + j);
        }
    }
    for (uint64_t level = 0; level < 40; level += 3) {
        remove_record_by_frn(2000 + level);
        want.erase(2000 + level);
    }
    expect_every_path();
    EXPECT_LT(index_records.text_units(), text_before);  // compacted

    rename(u"C:\\d0", u"C:\\top", 1000, 5);
    rename(u"C:\\moved", u"C:\\top\\again", 5000, 1000);
    expect_every_path();
}

// In an index of all drives the frns of different drives repeat: frn_index names the last
// record of each, and removing any record keeps the others' paths and positions right.
TEST_F(IndexStoreTest, AllDrivesWithRepeatedFrns) {
    RecordStore c{{1, 5, u"C:\\a", false}, {2, 5, u"C:\\b", false}, {3, 5, u"C:\\c", false}};
    RecordStore d{{1, 5, u"D:\\a", false}, {2, 5, u"D:\\b", false}, {4, 5, u"D:\\e", false}};
    RecordStore combined;
    combined.append(c);
    combined.append(d);
    install_drives(std::move(combined));
    EXPECT_EQ(frn_index.size(), 4u);
    EXPECT_EQ(frn_index.at(1), 3u);
    EXPECT_EQ(frn_index.at(2), 4u);

    remove_record_at(0);  // C:\a: frn 1 stays named by D:\a; D:\e moves into the hole
    EXPECT_EQ(paths(),
              (std::vector<std::u16string>{u"D:\\e", u"C:\\b", u"C:\\c", u"D:\\a", u"D:\\b"}));
    EXPECT_EQ(frn_index.at(1), 3u);
    EXPECT_EQ(frn_index.at(4), 0u);

    remove_record_by_frn(2);  // the record frn_index names: D:\b
    EXPECT_EQ(paths(), (std::vector<std::u16string>{u"D:\\e", u"C:\\b", u"C:\\c", u"D:\\a"}));
    EXPECT_FALSE(frn_index.contains(2));

    remove_record_by_frn(4);  // D:\e at 0: the last record, D:\a, takes its place and its name
    EXPECT_EQ(paths(), (std::vector<std::u16string>{u"D:\\a", u"C:\\b", u"C:\\c"}));
    EXPECT_EQ(frn_index.at(1), 0u);
    EXPECT_EQ(frn_index.at(3), 2u);
    upsert_record(1, 5, u"D:\\a2", false);
    EXPECT_EQ(index_records[0].path, u"D:\\a2");
}

}  // namespace
}  // namespace kavo
