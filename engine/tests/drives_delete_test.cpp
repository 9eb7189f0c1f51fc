// Drive listing and delete over drives served from temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <shared_mutex>
#include <sstream>

#include "include/kavo_engine.h"
#include "indexing_helpers.h"
#include "src/core/last_error.h"
#include "src/core/state.h"
#include "src/index/index_store.h"
#include "temp_drive.h"
#include "test_helpers.h"
#include "unusual_names.h"

namespace kavo {
namespace {

using test::TempDrive;

// Copies the engine's JSON into a std::string and then hands the buffer back through
// kavo_free_string, so every API string a test reads is released once; a null result becomes
// "(null)" so that it shows up in a failed comparison instead of being built into a std::string.
std::string take(char* json) {
    std::string text = json != nullptr ? json : "(null)";
    kavo_free_string(json);
    return text;
}

// Reads the whole file as text. If the file cannot be opened, nothing is inserted and the result
// is an empty string, so a comparison against the expected contents fails rather than throwing.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Keeps the old value only when the variable was set. old_ stays empty for an unset variable,
    // so the destructor can tell "unset" apart from "set to an empty string".
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(name, value.c_str());
    }
    // An unset variable is removed again rather than left set to an empty value.
    ~ScopedEnv() { set(name_, old_ ? old_->c_str() : nullptr); }

private:
    // A null value means "remove". On Windows, an empty value also removes the variable, so there
    // "set to empty" and "unset" end the same way.
    static void set(const char* name, const char* value) {
#ifdef _WIN32
        _putenv_s(name, value != nullptr ? value : "");  // "" takes it out
#else
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
#endif
    }

    // Only the pointer is kept, so the name passed in must outlive the object; every use here
    // passes a string literal.
    const char* name_;
    std::optional<std::string> old_;
};

// The four drives are expected in letter order. P is registered and then its folder is removed, so
// it is listed with an empty filesystem and "no-root". M, with no filesystem given, is expected to
// show as "NTFS", while O keeps its lower-case name and still counts as NTFS. In this table
// canOpenVolume follows isNtfs.
TEST(DriveListing, ListsEveryDriveOfTheTable) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine lists its own drives too, and no drive can be declared FAT32";
#endif
    TempDrive ntfs(u'M');
    TempDrive fat(u'N', "FAT32");
    TempDrive lower(u'O', "ntfs");  // any letter case counts, the name stays as given
    TempDrive gone(u'P');
    std::filesystem::remove(gone.host_path());
    const std::string json = take(kavo_list_drives_json());
    EXPECT_EQ(
        json,
        "[{\"letter\":\"M\",\"path\":\"M:\\\\\",\"filesystem\":\"NTFS\",\"driveType\":\"fixed\","
        "\"isNtfs\":true,\"canOpenVolume\":true},"
        "{\"letter\":\"N\",\"path\":\"N:\\\\\",\"filesystem\":\"FAT32\",\"driveType\":\"fixed\","
        "\"isNtfs\":false,\"canOpenVolume\":false},"
        "{\"letter\":\"O\",\"path\":\"O:\\\\\",\"filesystem\":\"ntfs\",\"driveType\":\"fixed\","
        "\"isNtfs\":true,\"canOpenVolume\":true},"
        "{\"letter\":\"P\",\"path\":\"P:\\\\\",\"filesystem\":\"\",\"driveType\":\"no-root\","
        "\"isNtfs\":false,\"canOpenVolume\":false}]");
}

// An empty KAVO_DRIVES must give an empty JSON array, not a null result or an error.
TEST(DriveListing, NoDrivesIsAnEmptyArray) {
#ifdef _WIN32
    GTEST_SKIP() << "the drive table is Wine's, not KAVO_DRIVES";
#endif
    ScopedEnv none("KAVO_DRIVES", "");
    EXPECT_EQ(take(kavo_list_drives_json()), "[]");
}

// The folder is left with no permissions, and the listing is then expected to keep isNtfs true
// while canOpenVolume turns false. This means the two flags are worked out separately.
TEST(DriveListing, ServedVolumeThatCannotBeOpenedIsStillNtfs) {
#ifdef _WIN32
    GTEST_SKIP() << "takes the volume's rights away with POSIX permissions";
#else
    TempDrive drive(u'M');
    std::filesystem::permissions(drive.host_path(), std::filesystem::perms::none);
    test::posix::PermissionsObeyed obeyed;
    EXPECT_NE(take(kavo_list_drives_json()).find("\"isNtfs\":true,\"canOpenVolume\":false"),
              std::string::npos);
#endif
}

// An index of the given paths, installed as an indexing run would.
// An index without live updates; the records whose frn is in `folders` are folders.
void install_index(const std::vector<std::pair<uint64_t, std::u16string>>& records,
                   const std::vector<uint64_t>& folders = {}) {
    // Each record is marked as a folder by a linear search of `folders`, which is enough for the
    // handful of frns these tests pass.
    VolumeScan scan;
    for (const auto& [frn, path] : records)
        scan.records.push_back(
            {frn, 1, path, std::find(folders.begin(), folders.end(), frn) != folders.end()});
    // The exclusive lock covers both the install and the count update, so readers that take a
    // shared lock, like indexed_paths, never see the records and indexed_count out of step.
    // Passing an empty list clears the global index for the tests that follow.
    std::unique_lock lock(index_lock);
    install_volume_scan(std::move(scan));
    indexed_count.store(index_records.size());
}

// Returns the paths in index_records order under a shared lock. The delete tests compare this
// order exactly.
std::vector<std::u16string> indexed_paths() {
    std::shared_lock lock(index_lock);
    std::vector<std::u16string> paths;
    for (const FileRecord& record : index_records) paths.emplace_back(record.path);
    return paths;
}

// Each bad path is tried with both recycle settings, and the exact error text is checked each
// time. "T:keep.txt" is relative to the drive and "\\keep.txt" has no drive, so both are "not
// absolute". "T:\\sub\\.." is refused as a root even though sub does not exist, so the check works
// on the text of the path before touching the disk.
TEST(Delete, RefusesBeforeTouchingAnything) {
    TempDrive drive(u'T');
    drive.write("keep.txt", "x");
    struct Case {
        const char* path;
        const char* error;
    } cases[] = {
        {nullptr, "Delete failed: empty path."},
        {"", "Delete failed: empty path."},
        {"keep.txt", "Delete failed: path is not absolute."},
        {"T:keep.txt", "Delete failed: path is not absolute."},
        {"\\keep.txt", "Delete failed: path is not absolute."},
        {"T:\\", "Delete failed: cannot delete a drive root."},
        {"t:/", "Delete failed: cannot delete a drive root."},
        {"T:\\sub\\..", "Delete failed: cannot delete a drive root."},
        {"T:\\.", "Delete failed: cannot delete a drive root."},
    };
    for (const Case& c : cases) {
        for (const bool recycle : {false, true}) {
            SCOPED_TRACE(std::string(c.path != nullptr ? c.path : "(null)") +
                         (recycle ? " recycled" : ""));
            EXPECT_FALSE(kavo_delete_path(c.path, recycle));
            EXPECT_STREQ(kavo_last_error(), c.error);
        }
    }
    // None of the refused calls may have removed an existing file.
    EXPECT_TRUE(std::filesystem::exists(drive.host_path("keep.txt")));

    // A well-formed path to a file that does not exist gets past validation and fails only at the
    // filesystem.
    EXPECT_FALSE(kavo_delete_path("T:\\missing.txt", false));
    // rfind with position 0 acts as a prefix check, since the message goes on past the error code.
    EXPECT_EQ(std::string(kavo_last_error()).rfind("Delete failed: path not found. (0x00000002", 0),
              0u);
}

// The record for a.txt is indexed as "t:\\A.TXT", so removing it shows that records are matched
// without regard to letter case. other.txt has a record but no file, and it must survive.
TEST(Delete, PermanentRemovesTheItemAndExactlyItsRecord) {
    TempDrive drive(u'T');
    drive.write("a.txt", "x");
    drive.write("folder/inner/b.txt", "x");
    install_index({{7, u"t:\\A.TXT"},
                   {8, u"T:\\other.txt"},
                   {9, u"T:\\folder"},
                   {10, u"T:\\folder\\inner\\b.txt"}},
                  {9});
    // A successful delete is expected to clear this earlier error to an empty string.
    set_last_error("earlier failure");

    ASSERT_TRUE(kavo_delete_path("T:\\a.txt", false)) << kavo_last_error();
    EXPECT_STREQ(kavo_last_error(), "");
    EXPECT_FALSE(std::filesystem::exists(drive.host_path("a.txt")));
    // Before the delete the order was [A.TXT, other, folder, b.txt]. The expected order matches
    // the last record taking the removed record's slot: [b.txt, other, folder].
    EXPECT_EQ(indexed_paths(), (std::vector<std::u16string>{u"T:\\folder\\inner\\b.txt",
                                                            u"T:\\other.txt", u"T:\\folder"}));
    EXPECT_EQ(indexed_count.load(), 3u);

    // A folder goes with its contents, and so do their records.
    ASSERT_TRUE(kavo_delete_path("T:\\folder", false)) << kavo_last_error();
    EXPECT_FALSE(std::filesystem::exists(drive.host_path("folder")));
    EXPECT_EQ(indexed_paths(), (std::vector<std::u16string>{u"T:\\other.txt"}));
    install_index({});
}

// data_ must be declared before home_, because home_ is built from data_'s folder. XDG_DATA_HOME
// then points at data_/data, so the home trash lives at data/Trash, on the same filesystem as the
// other test drives.
class TrashDelete : public testing::Test {
protected:
    TrashDelete() : data_(u'H'), home_("XDG_DATA_HOME", data_.host_path().string() + "/data") {}
    std::filesystem::path trash() const { return data_.host_path("data/Trash"); }

    TempDrive data_;  // holds the home trash, on the same filesystem as the test drives
    ScopedEnv home_;
};

// A folder of a live drive, recycled or deleted for good, leaves the count equal to the files on
// disk at once and after the journal has reported the delete: a Trash outside the drive is
// reported as the folder alone.
TEST_F(TrashDelete, AFolderTakesItsSubtreesRecordsWithIt) {
#ifdef _WIN32
    GTEST_SKIP() << "no change journal under Wine";
#endif
    // Counting by hand, the tree holds 2000 files plus keep/a.txt, which is 2001. With folders
    // there are also tree, 20 s folders, 20 deep folders and keep, which gives 2043. After
    // deleting the tree, 1 or 2 entries remain, and later.txt raises that to 2 or 3.
    for (const bool includeFolders : {false, true}) {
        for (const bool recycleBin : {true, false}) {
            SCOPED_TRACE(std::string(recycleBin ? "recycled" : "permanent") +
                         (includeFolders ? ", with folders" : ", files only"));
            TempDrive drive(u'T');
            for (int s = 0; s < 20; ++s)
                for (int f = 0; f < 100; ++f)
                    drive.write("tree/s" + std::to_string(s) + "/deep/f" + std::to_string(f), "");
            drive.write("keep/a.txt", "");
            ASSERT_TRUE(kavo_start_indexing("T", includeFolders, false));
            // Indexing runs in the background, so the count can only be compared once
            // kavo_is_indexing reports it has finished.
            ASSERT_TRUE(test::eventually([] { return !kavo_is_indexing(); }));
            const auto on_disk = [&] {
                uint64_t count = 0;
                for (const auto& entry :
                     std::filesystem::recursive_directory_iterator(drive.host_path()))
                    if (includeFolders || !entry.is_directory()) ++count;
                return count;
            };
            ASSERT_EQ(kavo_indexed_file_count(), on_disk());

            ASSERT_TRUE(kavo_delete_path("T:\\tree", recycleBin)) << kavo_last_error();
            // This is checked at once, with no waiting, so the delete itself must already have
            // taken the subtree's records out of the index.
            EXPECT_EQ(kavo_indexed_file_count(), on_disk());
            // A file made after the delete is indexed after the journal's report of it.
            drive.write("keep/later.txt", "");
            EXPECT_TRUE(test::eventually([&] { return kavo_indexed_file_count() == on_disk(); }));
            // This repeats the check after the journal has caught up, so its later report of the
            // deleted tree must not change the count again.
            EXPECT_EQ(kavo_indexed_file_count(), on_disk());
            EXPECT_STREQ(kavo_last_error(), "");
        }
    }
}

// Two items with the same name go to the trash, and the second is stored as "report 1%.txt.2" with
// a matching .2 info file. In the info Path line, the space is written as %20 and the percent sign
// as %25.
TEST_F(TrashDelete, MovesTheItemToTheHomeTrashWithItsInfo) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine's Recycle Bin writes the trash its own way (see WindowsDelete)";
#endif
    TempDrive drive(u'T');
    drive.write("dir/report 1%.txt", "content");
    drive.write("again/report 1%.txt", "second");
    ASSERT_TRUE(kavo_delete_path("T:\\dir\\report 1%.txt", true)) << kavo_last_error();
    ASSERT_TRUE(kavo_delete_path("T:\\again\\report 1%.txt", true)) << kavo_last_error();
    EXPECT_FALSE(std::filesystem::exists(drive.host_path("dir/report 1%.txt")));

    EXPECT_EQ(read_text(trash() / "files/report 1%.txt"), "content");
    EXPECT_EQ(read_text(trash() / "files/report 1%.txt.2"), "second");
    const std::string info = read_text(trash() / "info/report 1%.txt.trashinfo");
    const std::string expected_path =
        "Path=" + drive.host_path("dir").string() + "/report%201%25.txt\n";
    EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
    EXPECT_NE(info.find(expected_path), std::string::npos) << info;
    // Only the start of the date is checked, since its value depends on when the test runs.
    EXPECT_NE(info.find("\nDeletionDate=20"), std::string::npos) << info;
    EXPECT_TRUE(std::filesystem::exists(trash() / "info/report 1%.txt.2.trashinfo"));
}

// Deleted one after another, each engine path of kUnusualNames removes its own file and no other;
// a recycled one is in the trash under its host name.
TEST_F(TrashDelete, EachPathOfANameThatIsNoPlainTextReachesItsOwnFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names cannot hold these bytes";
#endif
    for (const bool recycle : {false, true}) {
        SCOPED_TRACE(recycle ? "recycled" : "permanent");
        TempDrive drive(u'T');
        // paths[i] is taken to be the engine path of kUnusualNames[i], so both are indexed by the
        // same i.
        const std::vector<std::string> paths = test::make_unusual_names(drive, "dir");
        for (size_t i = 0; i < paths.size(); ++i) {
            const test::UnusualName& name = test::kUnusualNames[i];
            SCOPED_TRACE(name.host);
            ASSERT_TRUE(kavo_delete_path(paths[i].c_str(), recycle)) << kavo_last_error();
            // Once item i is deleted, only the names after it may still exist. A delete that
            // resolved to the wrong host name would break this pattern.
            for (size_t j = 0; j < paths.size(); ++j)
                EXPECT_EQ(std::filesystem::exists(
                              drive.host_path("dir/" + std::string(test::kUnusualNames[j].host))),
                          j > i)
                    << test::kUnusualNames[j].host;
            const std::string trashed = std::filesystem::path(name.host).filename().string();
            if (recycle) {
                // The trashed file is expected to hold its own host name as content, so this
                // checks that the right file was moved, not just a file with that name.
                EXPECT_EQ(read_text(trash() / "files" / trashed), name.host);
            }
        }
    }
}

// A plain file sits where the Trash folder would go, so no home trash can be made. The delete must
// fail without removing the item or its index record.
TEST_F(TrashDelete, FailsAndKeepsTheItemWhenNoTrashCanTakeIt) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine reads XDG_DATA_HOME from its start, not from the test";
#endif
    TempDrive drive(u'T');
    drive.write("keep/me.txt", "x");
    // The home trash cannot be made: its place is taken by a file.
    data_.write("data/Trash", "not a folder");
    install_index({{1, u"T:\\keep"}});
    EXPECT_FALSE(kavo_delete_path("T:\\keep", true));
    EXPECT_EQ(
        std::string(kavo_last_error()).rfind("Failed to move item to the Recycle Bin. (0x", 0), 0u)
        << kavo_last_error();
    EXPECT_TRUE(std::filesystem::exists(drive.host_path("keep/me.txt")));
    EXPECT_EQ(indexed_paths(), (std::vector<std::u16string>{u"T:\\keep"}));
    install_index({});
}

TEST_F(TrashDelete, UsesTheVolumeTrashOnAnotherFilesystem) {
#ifdef _WIN32
    GTEST_SKIP() << "a volume trash on another Linux filesystem";
#else
    struct stat shm {
    }, tmp{};
    // Skips the test unless /dev/shm is a separate filesystem from the test drives, because
    // otherwise the home trash would be used and no volume trash would be involved.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(data_.host_path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second writable filesystem at /dev/shm";
    const std::filesystem::path folder = "/dev/shm/kavo-trash-test";
    std::filesystem::create_directories(folder);
    // The value maps letter V to the folder, in the form "letter=path", replacing the drive table
    // for this test.
    ScopedEnv drives("KAVO_DRIVES", "V=" + folder.string());
    // The volume trash sits at the top of the /dev/shm filesystem, with a name that ends in the
    // user id.
    const std::filesystem::path volume_trash = "/dev/shm/.Trash-" + std::to_string(::getuid());
    const bool trash_existed = std::filesystem::exists(volume_trash);
    std::ofstream(folder / "item.txt") << "x";

    EXPECT_TRUE(kavo_delete_path("V:\\item.txt", true)) << kavo_last_error();
    EXPECT_TRUE(std::filesystem::exists(volume_trash / "files/item.txt"));
    const std::string info = read_text(volume_trash / "info/item.txt.trashinfo");
    // The volume trash records the path relative to the volume's top folder.
    EXPECT_NE(info.find("\nPath=kavo-trash-test/item.txt\n"), std::string::npos) << info;

    std::filesystem::remove_all(folder);
    // If a volume trash was already there, only this test's entries are removed, so nothing that
    // belonged to it before is lost.
    if (trash_existed) {
        std::filesystem::remove(volume_trash / "files/item.txt");
        std::filesystem::remove(volume_trash / "info/item.txt.trashinfo");
    } else {
        std::filesystem::remove_all(volume_trash);
    }
#endif
}

}  // namespace
}  // namespace kavo
