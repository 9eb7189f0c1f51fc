#include <gtest/gtest.h>

#include <mutex>

#include "src/index/index_store.h"

namespace kavo {
namespace {

// Puts the process-wide index into a known state for each test.
class IndexStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        hold_ = std::unique_lock<os::SrwLock>(index_lock);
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
    std::unique_lock<os::SrwLock> hold_;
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
    EXPECT_EQ(paths(), (std::vector<std::u16string>{u"C:\\keep1", u"C:\\Database", u"C:\\keep2"}));
    expect_positions_consistent();
    remove_records_under(u"");
    EXPECT_EQ(index_records.size(), 3u);
}

TEST_F(IndexStoreTest, RenamePathPrefixRewritesTheSubtreeOnly) {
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

TEST_F(IndexStoreTest, RemoveDirectoryNodesTakesEveryDepth) {
    add(1, u"C:\\x");
    // A chain whose nodes the map holds in no particular order.
    for (uint64_t frn = 100; frn < 140; ++frn)
        dir_map[frn] = DirectoryNode{frn == 100 ? 5 : frn - 1, u"n", true};
    dir_map[5] = DirectoryNode{5, u"", true};
    dir_map[200] = DirectoryNode{5, u"other", true};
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

}  // namespace
}  // namespace kavo
