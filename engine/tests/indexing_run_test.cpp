// Indexing runs on temporary drives: which drive, all drives, supersession and the state flags.
#include <gtest/gtest.h>

#include <filesystem>

#include "indexing_helpers.h"
#include "src/core/state.h"
#include "temp_drive.h"

namespace kavo {
namespace {

using test::index_paths;
using test::run_finished;
using test::sorted;
using test::TempDrive;

// Replaces a drive's folder by a plain file: still listed as NTFS, but neither its volume nor its
// root opens, so its scan fails.
void break_drive(const TempDrive& drive) {
    std::filesystem::remove_all(drive.host_path());
    std::ofstream(drive.host_path()) << "not a folder";
}

TEST(IndexingRun, TheDriveArgumentNamesOneLetter) {
#ifdef _WIN32
    GTEST_SKIP() << "C: is Wine's system drive: it cannot be a temporary drive";
#endif
    TempDrive c(u'C'), e(u'E');
    c.write("on-c.txt", "c");
    e.write("on-e.txt", "e");
    struct Case {
        const char* drive;
        std::u16string want;
    };
    const Case cases[] = {{nullptr, u"C:\\on-c.txt"},
                          {"", u"C:\\on-c.txt"},
                          {"7", u"C:\\on-c.txt"},
                          {"e:", u"E:\\on-e.txt"},
                          {"e:\\anything", u"E:\\on-e.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drive == nullptr ? "null" : c.drive);
        ASSERT_TRUE(kavo_start_indexing(c.drive, false, false));
        ASSERT_TRUE(run_finished());
        EXPECT_TRUE(kavo_is_index_ready());
        EXPECT_EQ(index_paths(), std::vector<std::u16string>{c.want});
        EXPECT_EQ(kavo_indexed_file_count(), 1u);
    }
}

TEST(IndexingRun, FoldersBecomeRecordsOnlyWhenAskedFor) {
    TempDrive t(u'T');
    t.write("docs/a.txt", "a");
    for (const bool includeFolders : {false, true}) {
        ASSERT_TRUE(kavo_start_indexing("T", includeFolders, false));
        ASSERT_TRUE(run_finished());
        std::vector<std::u16string> want{u"T:\\docs\\a.txt"};
        if (includeFolders) want.push_back(u"T:\\docs");
        EXPECT_EQ(sorted(index_paths()), sorted(want)) << includeFolders;
    }
}

TEST(IndexingRun, OnlyAFollowedMasterFileTableIndexStartsLiveUpdates) {
#ifdef _WIN32
    GTEST_SKIP() << "the change journal calls fail under Wine (error 50), and no drive can be "
                    "declared FAT32";
#endif
    TempDrive ntfs(u'T'), fat(u'U', "FAT32");
    ntfs.write("a.txt", "a");
    fat.write("b.txt", "b");
    struct Case {
        const char* drive;
        bool allDrives;
        bool live;
    };
    // Each start moves live_generation once; a live-update thread moves it once more.
    for (const Case& c :
         {Case{"T", false, true}, Case{"U", false, false}, Case{"T", true, false}}) {
        SCOPED_TRACE(std::string(c.drive) + (c.allDrives ? " all" : ""));
        ASSERT_TRUE(kavo_start_indexing(c.drive, false, c.allDrives));
        const uint64_t after_start = live_generation.load();
        ASSERT_TRUE(run_finished());
        ASSERT_TRUE(kavo_is_index_ready());
        EXPECT_EQ(live_generation.load(), after_start + (c.live ? 1 : 0));
        std::shared_lock lock(index_lock);
        EXPECT_EQ(root_frn != 0, !c.allDrives && c.live);  // walked and combined have no root
    }
}

TEST(IndexingRun, AFailedRunReportsTheScannerTextAndKeepsTheOldIndexSearchable) {
    TempDrive good(u'T'), bad(u'V');
    good.write("kept.txt", "k");
    ASSERT_TRUE(kavo_start_indexing("T", false, false));
    ASSERT_TRUE(run_finished());
    break_drive(bad);
    ASSERT_TRUE(kavo_start_indexing("V", false, false));
    ASSERT_TRUE(run_finished());
    EXPECT_FALSE(kavo_is_index_ready());
    EXPECT_EQ(kavo_indexed_file_count(), 0u);
    EXPECT_EQ(std::string(kavo_last_error())
                  .rfind("Fallback indexing failed because drive root is not accessible. (0x", 0),
              0u)
        << kavo_last_error();
    EXPECT_EQ(index_paths(), std::vector<std::u16string>{u"T:\\kept.txt"});
}

TEST(IndexingRun, TwoQuickStartsLeaveOnlyTheSecondRun) {
    TempDrive big(u'T'), small(u'U');
    for (int i = 0; i < 3000; ++i) big.write("many/f" + std::to_string(i), "");
    small.write("only.txt", "o");
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(kavo_start_indexing("T", true, false));
        ASSERT_TRUE(kavo_start_indexing("U", false, false));
        // The second run may be done already, but never is nothing running and nothing ready.
        EXPECT_TRUE(kavo_is_indexing() || kavo_is_index_ready());
        ASSERT_TRUE(run_finished());
        EXPECT_TRUE(kavo_is_index_ready());
        EXPECT_STREQ(kavo_last_error(), "");
        EXPECT_EQ(index_paths(), std::vector<std::u16string>{u"U:\\only.txt"});
        EXPECT_EQ(kavo_indexed_file_count(), 1u);
    }
}

TEST(IndexingRun, AllDrivesCombineTheDrivesThatSucceed) {
#ifdef _WIN32
    GTEST_SKIP() << "C: is Wine's system drive: it cannot be a temporary drive";
#endif
    TempDrive c(u'C'), d(u'D'), fat(u'F', "FAT32");
    c.write("c1.txt", "");
    c.write("sub/c2.txt", "");
    fat.write("never.txt", "");  // not NTFS: not part of an all-drives index
    break_drive(d);
    ASSERT_TRUE(kavo_start_indexing("F", false, true));
    ASSERT_TRUE(run_finished());
    EXPECT_TRUE(kavo_is_index_ready());
    EXPECT_STREQ(kavo_last_error(), "");
    EXPECT_EQ(sorted(index_paths()), sorted({u"C:\\c1.txt", u"C:\\sub\\c2.txt"}));
    EXPECT_EQ(kavo_indexed_file_count(), 2u);
    EXPECT_TRUE(index_include_all_drives.load());
}

TEST(IndexingRun, AllDrivesFailingListEachDrive) {
#ifdef _WIN32
    GTEST_SKIP() << "C: is Wine's system drive: it cannot be a temporary drive";
#endif
    TempDrive c(u'C'), d(u'D');
    break_drive(c);
    break_drive(d);
    ASSERT_TRUE(kavo_start_indexing("C", false, true));
    ASSERT_TRUE(run_finished());
    EXPECT_FALSE(kavo_is_index_ready());
    EXPECT_EQ(kavo_indexed_file_count(), 0u);
    const std::string error = kavo_last_error();
    const std::string text = "Fallback indexing failed because drive root is not accessible. (0x";
    EXPECT_EQ(error.rfind("C: " + text, 0), 0u) << error;
    EXPECT_NE(error.find(") | D: " + text), std::string::npos) << error;
}

TEST(IndexingRun, AllDrivesWithoutAnyNtfsDriveScanTheRequestedLetter) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine's own drives are NTFS, and no drive can be declared FAT32";
#endif
    TempDrive fat(u'G', "FAT32");
    fat.write("g.txt", "");
    ASSERT_TRUE(kavo_start_indexing("G", false, true));
    ASSERT_TRUE(run_finished());
    EXPECT_TRUE(kavo_is_index_ready());
    EXPECT_EQ(index_paths(), std::vector<std::u16string>{u"G:\\g.txt"});
}

}  // namespace
}  // namespace kavo
