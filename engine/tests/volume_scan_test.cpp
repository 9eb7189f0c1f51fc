// Both volume scanners on a fixture tree served as a drive, compared with what is on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "include/kavo_engine.h"
#include "os/host/journal.h"
#include "src/core/state.h"
#include "src/scan/scanners.h"
#include "temp_drive.h"
#include "test_helpers.h"

namespace kavo {
namespace {

using test::TempDrive;
using test::w;

using Paths = std::set<std::u16string>;

// A tree with what a scanner gets wrong most easily. `files` and `folders` are the engine paths
// a scan must find.
struct FixtureTree {
    explicit FixtureTree(const TempDrive& drive) {
        const auto file = [&](const std::string& relative) {
            drive.write(relative, "x");
            files.insert(drive.engine_path(relative));
        };
        const auto folder = [&](const std::string& relative) {
            drive.mkdir(relative);
            folders.insert(drive.engine_path(relative));
        };
        folder("docs");
        file("docs/report.txt");
        file("top.txt");
        folder(".config");
        file(".config/.secret");
        folder("caf\xC3\xA9");
        file("caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC.txt");
        file("caf\xC3\xA9/\xF0\x9F\x98\x80 smile");
        file("tab\there");
        file("new\nline");
        folder("target");
        file("target/inside.txt");
        // A link to a folder is a folder item that is not entered; a link to a file is a file.
        drive.symlink("target", "link-to-target");
        folders.insert(drive.engine_path("link-to-target"));
        drive.symlink("top.txt", "link-to-top");
        files.insert(drive.engine_path("link-to-top"));
        // Deeper than one host path can name.
        folder("deep");
        const std::string chain = test::posix::make_folder_chain(
            drive.host_path("deep"), std::string(60, 'd'), 80, "bottom.txt");
        std::string level = "deep";
        for (size_t at = 0; at < chain.size(); at += 61) {
            level += "/" + chain.substr(at, 60);
            folders.insert(drive.engine_path(level));
        }
        EXPECT_GT(level.size(), 4096u);
        files.insert(drive.engine_path(level + "/bottom.txt"));
    }

    Paths files;
    Paths folders;
};

Paths paths_of(const VolumeScan& scan) {
    Paths paths;
    for (const FileRecord& record : scan.records) paths.emplace(record.path);
    return paths;
}

// Paths of the deep chain are long: failures show only their ends.
std::string shown(const std::u16string& path) {
    const std::string text = wide_to_utf8(path);
    return text.size() <= 120 ? text : "..." + text.substr(text.size() - 117);
}

void expect_same_paths(const Paths& actual, const Paths& expected) {
    for (const std::u16string& path : expected)
        EXPECT_TRUE(actual.contains(path)) << "missing " << shown(path);
    for (const std::u16string& path : actual)
        EXPECT_TRUE(expected.contains(path)) << "unexpected " << shown(path);
}

struct Scanner {
    const char* name;
    ScanFunction scan;
};

class VolumeScanners : public testing::TestWithParam<Scanner> {};

TEST_P(VolumeScanners, FindEveryItemOnDisk) {
    TempDrive drive(u'T');
    const FixtureTree tree(drive);
    VolumeScan scan;
    bool cancelled = true;
    std::string error;
    ASSERT_TRUE(GetParam().scan(u"T", scan, false, 0, cancelled, error)) << error;
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(scan.rootPath, u"T:\\");
    expect_same_paths(paths_of(scan), tree.files);
    for (const FileRecord& record : scan.records) EXPECT_FALSE(record.isDirectory);

    ASSERT_TRUE(GetParam().scan(u"T", scan, true, 0, cancelled, error)) << error;
    Paths all = tree.files;
    all.insert(tree.folders.begin(), tree.folders.end());
    expect_same_paths(paths_of(scan), all);
    for (const FileRecord& record : scan.records)
        EXPECT_EQ(record.isDirectory, tree.folders.contains(std::u16string(record.path)))
            << shown(std::u16string(record.path));
}

TEST_P(VolumeScanners, LeaveOutUnreadableFolders) {
    TempDrive drive(u'T');
    drive.write("open/a.txt", "x");
    drive.write("locked/hidden-by-permissions.txt", "x");
    std::filesystem::permissions(drive.host_path("locked"), std::filesystem::perms::none);
    VolumeScan scan;
    bool cancelled = false;
    std::string error;
    {
        test::posix::PermissionsObeyed obeyed;
        ASSERT_TRUE(GetParam().scan(u"T", scan, true, 0, cancelled, error)) << error;
    }
    EXPECT_EQ(paths_of(scan), (Paths{u"T:\\open", u"T:\\open\\a.txt", u"T:\\locked"}));
}

TEST_P(VolumeScanners, StopWhenSuperseded) {
    TempDrive drive(u'T');
    drive.write("a.txt", "x");
    VolumeScan scan;
    bool cancelled = false;
    std::string error = "untouched";
    const uint64_t stale = index_generation.load() + 1000;
    EXPECT_FALSE(GetParam().scan(u"T", scan, false, stale, cancelled, error));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(error, "untouched");
}

#ifndef _WIN32
// A drive whose folder is itself a link (a user's ~/Data) holds what the link leads to.
TEST_P(VolumeScanners, FollowTheDrivesFolderWhenItIsALink) {
    TempDrive drive(u'T');
    drive.write("sub/a.txt", "x");
    const std::filesystem::path link = drive.host_path().string() + "-link";
    std::filesystem::create_directory_symlink(drive.host_path(), link);
    test::posix::serve('T', link, "");
    VolumeScan scan;
    bool cancelled = false;
    std::string error;
    const bool scanned = GetParam().scan(u"T", scan, false, 0, cancelled, error);
    std::filesystem::remove(link);
    ASSERT_TRUE(scanned) << error;
    EXPECT_EQ(paths_of(scan), (Paths{u"T:\\sub\\a.txt"}));
}
#endif

INSTANTIATE_TEST_SUITE_P(Scanners, VolumeScanners,
                         testing::Values(Scanner{"mft", scan_volume_mft},
                                         Scanner{"walk", scan_volume_walk}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MftScanner, CreatesTheJournalOnFirstScan) {
    TempDrive drive(u'T');
    drive.write("a.txt", "x");
    const auto host_drive = os::host::drive_for_letter(u'T');
    ASSERT_TRUE(host_drive.has_value());
    os::UsnJournalData journal{};
    ASSERT_FALSE(os::host::journal_query(*host_drive, journal));
    EXPECT_EQ(os::get_last_error(), os::error::journal_not_active);

    VolumeScan scan;
    bool cancelled = false;
    std::string error;
    ASSERT_TRUE(scan_volume_mft(u"T", scan, false, 0, cancelled, error)) << error;
    EXPECT_TRUE(scan.journalActive);
    ASSERT_TRUE(os::host::journal_query(*host_drive, journal));
    EXPECT_NE(journal.usn_journal_id, 0u);
    EXPECT_EQ(journal.maximum_size, 33554432u);
    EXPECT_EQ(journal.allocation_delta, 8388608u);
    EXPECT_EQ(scan.journalId, journal.usn_journal_id);
    EXPECT_EQ(scan.nextUsn, journal.next_usn);

    // The directory map keeps the folders and the root for the live updates.
    struct stat root {};
    ASSERT_EQ(::stat(drive.host_path().c_str(), &root), 0);
    EXPECT_EQ(scan.rootFrn, root.st_ino);
    ASSERT_TRUE(scan.dirMap.contains(scan.rootFrn));
    EXPECT_EQ(scan.dirMap.size(), 1u);
    ASSERT_EQ(scan.records.size(), 1u);
    EXPECT_EQ(scan.records[0].parentFrn, root.st_ino);
    os::host::journal_delete_for_test(*host_drive);
}

TEST(MftScanner, RefusesAVolumeThatIsNotNtfs) {
    TempDrive drive(u'U', "FAT32");
    EXPECT_FALSE(can_open_volume(u"U"));
    VolumeScan scan;
    bool cancelled = false;
    std::string error;
    EXPECT_FALSE(scan_volume_mft(u"U", scan, false, 0, cancelled, error));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(error.rfind("Unable to open volume. Run as administrator and ensure the target "
                          "drive is NTFS. (0x00000005",
                          0),
              0u)
        << error;
}

TEST(WalkScanner, WalksADriveDeclaredNotNtfs) {
    TempDrive drive(u'U', "FAT32");
    drive.write("b/c.txt", "x");
    drive.write("a.txt", "x");
    VolumeScan scan;
    bool cancelled = false;
    std::string error;
    ASSERT_TRUE(scan_volume_walk(u"U", scan, true, 0, cancelled, error)) << error;
    EXPECT_EQ(paths_of(scan), (Paths{u"U:\\a.txt", u"U:\\b", u"U:\\b\\c.txt"}));
    // Running numbers without gaps, no parents, no journal.
    for (size_t i = 0; i < scan.records.size(); ++i) {
        EXPECT_EQ(scan.records[i].frn, i + 1);
        EXPECT_EQ(scan.records[i].parentFrn, 0u);
    }
    EXPECT_TRUE(scan.dirMap.empty());
    EXPECT_EQ(scan.rootFrn, 0u);
    EXPECT_FALSE(scan.journalActive);
}

TEST(WalkScanner, FailsOnAnInaccessibleRoot) {
    TempDrive drive(u'U', "FAT32");
    std::filesystem::remove(drive.host_path());
    VolumeScan scan;
    bool cancelled = false;
    std::string error;
    EXPECT_FALSE(scan_volume_walk(u"U", scan, false, 0, cancelled, error));
    EXPECT_EQ(error.rfind("Fallback indexing failed because drive root is not accessible. (0x", 0),
              0u)
        << error;
}

TEST(ScanMftExport, AnswersTheFilesAsJson) {
    TempDrive drive(u'T');
    drive.write("q\"uote/\x1f.txt", "x");
    char* json = scan_mft("t:\\anything");
    ASSERT_NE(json, nullptr) << kavo_last_error();
    EXPECT_STREQ(json,
                 "[{\"name\":\"\\u001f.txt\",\"path\":\"T:\\\\q\\\"uote\\\\\\u001f.txt\","
                 "\"isDirectory\":false}]");
    kavo_free_string(json);
    if (const auto host_drive = os::host::drive_for_letter(u'T'))
        os::host::journal_delete_for_test(*host_drive);
}

TEST(ScanMftExport, ScansCWithoutADriveAndReportsFailures) {
    TempDrive other(u'T');  // the table then has no C
    EXPECT_EQ(scan_mft(nullptr), nullptr);
    EXPECT_EQ(std::string(kavo_last_error()).rfind("Unable to open volume.", 0), 0u);
}

}  // namespace
}  // namespace kavo
