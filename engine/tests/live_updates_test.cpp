// Live updates on a temporary drive: real file operations reach the index through the host
// change journal and the live-update thread.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

#include "indexing_helpers.h"
#include "os/host/drive_table.h"
#include "os/host/journal.h"
#include "src/core/last_error.h"
#include "src/core/state.h"
#include "temp_drive.h"

namespace kavo {
namespace {

namespace fs = std::filesystem;
namespace host = os::host;
using test::eventually;
using test::folded;
using test::index_paths;
using test::TempDrive;

// The text must match exactly; both journal tests wait for this string.
constexpr const char* kJournalChanged =
    "Live updates paused because the USN journal changed. Click Reindex.";

class LiveUpdates : public ::testing::TestWithParam<bool> {
protected:
    // Every test starts from these three files fully indexed, with no error.
    void SetUp() override {
        drive_.write("docs/a.txt", "a");
        drive_.write("docs/deep/b.txt", "b");
        drive_.write("top.txt", "t");
        ASSERT_TRUE(kavo_start_indexing("T", include_folders(), false));
        ASSERT_TRUE(test::run_finished());
        ASSERT_TRUE(kavo_is_index_ready());
        ASSERT_STREQ(kavo_last_error(), "");
    }
    bool include_folders() const { return GetParam(); }

    // The index must match find's listing, both passed through folded, and the file count and an
    // empty last error must agree with it.
    void expect_index_follows(const char* what) {
        SCOPED_TRACE(what);
        const auto want = folded(test::posix::find_paths(drive_, include_folders()));
        EXPECT_TRUE(eventually([&] { return folded(index_paths()) == want; }));
        EXPECT_EQ(folded(index_paths()), want);
        EXPECT_EQ(kavo_indexed_file_count(), want.size());
        EXPECT_STREQ(kavo_last_error(), "");
    }

    TempDrive drive_{u'T'};
};

// The steps build on one another's names: renamed.txt, docs becoming papers, and burst receiving
// deep.
TEST_P(LiveUpdates, FileAndFolderOperationsReachTheIndex) {
    struct Step {
        const char* what;
        std::function<void(const TempDrive&)> run;
    };
    const auto path = [](const TempDrive& d, const char* relative) {
        return d.host_path(relative);
    };
    const Step steps[] = {
        {"create a file", [](const TempDrive& d) { d.write("new.txt", "n"); }},
        {"create a folder and files in it in one burst",
         [](const TempDrive& d) {
             // The write makes burst and inner as it goes, so a folder and its files appear in one
             // burst.
             for (int i = 0; i < 40; ++i) d.write("burst/inner/f" + std::to_string(i), "");
         }},
        {"rename a file",
         [&](const TempDrive& d) { fs::rename(path(d, "new.txt"), path(d, "renamed.txt")); }},
        {"move a file into a folder",
         [&](const TempDrive& d) {
             fs::rename(path(d, "renamed.txt"), path(d, "docs/deep/renamed.txt"));
         }},
        {"rename a folder",
         [&](const TempDrive& d) { fs::rename(path(d, "docs"), path(d, "papers")); }},
        {"move a folder",
         [&](const TempDrive& d) { fs::rename(path(d, "papers/deep"), path(d, "burst/deep")); }},
        {"delete a file", [&](const TempDrive& d) { fs::remove(path(d, "top.txt")); }},
        {"delete a folder with everything beneath it",
         [&](const TempDrive& d) { fs::remove_all(path(d, "burst")); }},
    };
    for (const Step& step : steps) {
        step.run(drive_);
        expect_index_follows(step.what);
    }
}

// Changes only the letter case of the folder's name.
TEST_P(LiveUpdates, ACaseOnlyFolderRenameRenamesTheFolderAlone) {
    fs::rename(drive_.host_path("docs"), drive_.host_path("Docs"));
    drive_.write("Docs/later.txt", "l");  // observed after the rename
    // Waiting for later.txt shows the rename has been applied before the checks below. The
    // folder's own entry appears only when folders are indexed.
    ASSERT_TRUE(eventually([] {
        const auto paths = index_paths();
        return std::find(paths.begin(), paths.end(), u"T:\\Docs\\later.txt") != paths.end();
    }));
    const auto paths = index_paths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), u"T:\\docs\\a.txt"), paths.end());
    EXPECT_EQ(std::find(paths.begin(), paths.end(), u"T:\\Docs") != paths.end(), include_folders());
}

// After the journal is deleted, the error must appear while the index stays ready and keeps
// exactly the paths it had.
TEST_P(LiveUpdates, ADeletedJournalPausesLiveUpdatesAndKeepsTheIndex) {
    drive_.write("before.txt", "b");
    expect_index_follows("a change before the journal goes");
    const auto kept = index_paths();
    host::journal_delete_for_test(*host::drive_for_letter(u'T'));
    EXPECT_TRUE(eventually([] { return std::string(kavo_last_error()) == kJournalChanged; }));
    EXPECT_STREQ(kavo_last_error(), kJournalChanged);
    EXPECT_TRUE(kavo_is_index_ready());
    EXPECT_EQ(index_paths(), kept);
}

INSTANTIATE_TEST_SUITE_P(Folders, LiveUpdates, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithFolders" : "FilesOnly"; });

// A new journal with a new id, rather than a missing one, must bring the same message.
TEST(LiveUpdatesRecreated, ARecreatedJournalPausesLiveUpdates) {
    TempDrive drive(u'T');
    drive.write("a.txt", "a");
    ASSERT_TRUE(kavo_start_indexing("T", false, false));
    ASSERT_TRUE(test::run_finished());
    const host::Drive served = *host::drive_for_letter(u'T');
    host::journal_delete_for_test(served);
    // Creates the journal anew with a 32 MiB maximum size.
    ASSERT_TRUE(host::journal_create(served, {32u << 20, 8u << 20}));  // a new journal id
    EXPECT_TRUE(eventually([] { return std::string(kavo_last_error()) == kJournalChanged; }));
}

// Changes that the monitor of an unprivileged process (inotify) loses to an overflow of the
// kernel's queue reach the index all the same: it ends equal to the disk, and live updates go on.
class LiveUpdatesOverflow : public ::testing::Test {
protected:
    // Forces the inotify monitor; 16 seed folders of 100 files give the writers existing files to
    // delete and rename.
    void SetUp() override {
        ::setenv("KAVO_CHANGE_MONITOR", "inotify", 1);
        for (int folder = 0; folder < 16; ++folder)
            for (int file = 0; file < 100; ++file)
                drive_.write("seed/" + std::to_string(folder) + "/" + std::to_string(file), "");
    }
    // Unsets the variable so later tests pick their monitor as usual.
    void TearDown() override { ::unsetenv("KAVO_CHANGE_MONITOR"); }

    // Eight writers: new folders of files, some deleted and some renamed or moved into others
    // while files are still being made beside them; seeded files deleted and seeded folders
    // renamed.
    void burst() const {
        // Round r % 4 decides each folder's fate: 0 is kept, 1 is renamed with an "r" suffix, 2 is
        // deleted, and 3 is moved into round 0's folder. With ten rounds that renames rounds 1, 5
        // and 9, deletes 2 and 6, and moves 3 and 7.
        std::vector<std::thread> writers;
        for (int w = 0; w < 8; ++w)
            writers.emplace_back([this, w] {
                const std::string mine = "new/" + std::to_string(w);
                for (int round = 0; round < 10; ++round) {
                    const std::string folder = mine + "/" + std::to_string(round);
                    for (int file = 0; file < 150; ++file)
                        drive_.write(folder + "/" + std::to_string(file), "");
                    if (round % 4 == 1)
                        fs::rename(drive_.host_path(folder), drive_.host_path(folder + "r"));
                    if (round % 4 == 2) fs::remove_all(drive_.host_path(folder));
                    if (round % 4 == 3)
                        fs::rename(drive_.host_path(folder),
                                   drive_.host_path(mine + "/0/moved" + std::to_string(round)));
                }
                const std::string seeded = "seed/" + std::to_string(w);
                // Writer w removes the 50 even-numbered files of seed/w and renames that folder.
                // seed/8 to seed/15 are left as they are.
                for (int file = 0; file < 100; file += 2)
                    fs::remove(drive_.host_path(seeded + "/" + std::to_string(file)));
                fs::rename(drive_.host_path(seeded),
                           drive_.host_path("seed/renamed" + std::to_string(w)));
            });
        for (std::thread& writer : writers) writer.join();
    }

    TempDrive drive_{u'T'};
};

// The burst runs under journal_overflow_for_test. after.txt, written later, shows that live
// updates go on after the recovery.
TEST_F(LiveUpdatesOverflow, TheIndexEndsEqualToTheDisk) {
    ASSERT_TRUE(kavo_start_indexing("T", true, false));
    ASSERT_TRUE(test::run_finished());
    ASSERT_TRUE(
        host::journal_overflow_for_test(*host::drive_for_letter(u'T'), [this] { burst(); }));
    drive_.write("after.txt", "a");
    const auto want = folded(test::posix::find_paths(drive_, true));
    EXPECT_TRUE(eventually([&] { return folded(index_paths()) == want; }));
    EXPECT_EQ(kavo_indexed_file_count(), want.size());
    EXPECT_STREQ(kavo_last_error(), "");
}

// Tries the unshare in a forked child, so the test process itself stays in its namespace. True
// only when the child exits with 0.
bool can_unshare_users() {
    const pid_t child = ::fork();
    if (child == 0) _exit(::unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// True only when both the write and the flush succeed.
bool write_setting(const char* path, const std::string& value) {
    std::ofstream file(path);
    return static_cast<bool>(file << value << std::flush);
}

// In a process of its own and a user namespace whose limit of inotify watches is below the
// drive's folder count: changes in the folders beyond the limit reach the index within 30 s, the
// user is told of the limit once, and live updates go on. Answers 0, or the step that failed.
int follow_changes_beyond_the_watch_limit() {
    // setgroups must be denied before gid_map may be written. Codes 2 to 7 each name the step that
    // failed.
    if (::unshare(CLONE_NEWUSER) != 0 || !write_setting("/proc/self/setgroups", "deny") ||
        !write_setting("/proc/self/uid_map", "0 0 1") ||
        !write_setting("/proc/self/gid_map", "0 0 1"))
        return 2;
    // A limit of 8 watches is far below the 48 folders the drive gets, each fN with an inner
    // folder.
    if (!write_setting("/proc/sys/user/max_inotify_watches", "8")) return 3;
    ::setenv("KAVO_CHANGE_MONITOR", "inotify", 1);
    TempDrive drive(u'T');
    for (int folder = 0; folder < 24; ++folder)
        drive.write("f" + std::to_string(folder) + "/inner/a.txt", "a");
    if (!kavo_start_indexing("T", true, false) || !test::run_finished()) return 4;
    // Waits for an error naming the watch setting, then clears it. From here on any error fails,
    // so a second notice of the limit counts against the test.
    if (!eventually([] {
            return std::string(kavo_last_error()).find("fs.inotify.max_user_watches") !=
                   std::string::npos;
        })) {
        std::cerr << "no word of the limit; last error: " << kavo_last_error() << "\n";
        return 5;
    }
    set_last_error("");

    struct Step {
        const char* what;
        std::function<void(const TempDrive&)> run;
    };
    // Runs `run` for f0 to f23 in turn.
    const auto each = [](const std::function<void(const std::string&)>& run) {
        for (int folder = 0; folder < 24; ++folder) run("f" + std::to_string(folder));
    };
    const Step steps[] = {
        {"new files in every folder",
         [&](const TempDrive& d) {
             each([&](const std::string& f) { d.write(f + "/inner/new.txt", "n"); });
         }},
        {"files deleted in every folder",
         [&](const TempDrive& d) {
             each([&](const std::string& f) { fs::remove(d.host_path(f + "/inner/a.txt")); });
         }},
        {"files and folders moved from each folder into the next, and renamed",
         [&](const TempDrive& d) {
             for (int folder = 0; folder < 24; ++folder) {
                 const std::string from = "f" + std::to_string(folder);
                 // The modulo sends f23's file into f0.
                 const std::string to = "f" + std::to_string((folder + 1) % 24);
                 fs::rename(d.host_path(from + "/inner/new.txt"),
                            d.host_path(to + "/moved" + std::to_string(folder) + ".txt"));
             }
             // f3/inner is empty by now: its a.txt was deleted and new.txt moved away.
             fs::rename(d.host_path("f3/inner"), d.host_path("f7/inner3"));
             fs::rename(d.host_path("f9"), d.host_path("f9renamed"));
         }},
        {"a new folder of files, and folders deleted",
         [&](const TempDrive& d) {
             for (int file = 0; file < 20; ++file)
                 d.write("later/deep/" + std::to_string(file), "");
             // Removes a whole numbered folder and the folder just moved into f7.
             fs::remove_all(d.host_path("f5"));
             fs::remove_all(d.host_path("f7/inner3"));
         }},
    };
    for (const Step& step : steps) {
        step.run(drive);
        const auto want = folded(test::posix::find_paths(drive, true));
        if (!eventually([&] { return folded(index_paths()) == want; })) {
            std::cerr << step.what << ": not in the index after 30 s\n";
            return 6;
        }
        // Any error after a step fails it, including the limit being reported again.
        if (*kavo_last_error() != '\0') {
            std::cerr << step.what << ": last error " << kavo_last_error() << "\n";
            return 7;
        }
    }
    return 0;
}

// The threadsafe style re-runs the test binary for the child, so the namespace and the limit apply
// only to that child. The child's exit code is the step number, and it must be 0.
TEST(LiveUpdatesWatchLimit, ChangesBeyondTheLimitReachTheIndexAndTheUserIsToldOnce) {
    if (!can_unshare_users()) GTEST_SKIP() << "no right to make a user namespace";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(follow_changes_beyond_the_watch_limit()), ::testing::ExitedWithCode(0),
                "");
}

// Searches hold the index lock shared while live batches and a new index's install take it
// exclusively; run under ThreadSanitizer this shows the index is only touched under the lock.
TEST(LiveUpdatesConcurrency, ReadersUnderTheSharedLockWhileBatchesAndInstallsRun) {
    // Three readers scan the index under the shared lock while live batches and a reindex take it
    // exclusively. `misplaced` counts records whose path does not start with "T:\".
    TempDrive drive(u'T');
    drive.write("seed.txt", "s");
    ASSERT_TRUE(kavo_start_indexing("T", true, false));
    ASSERT_TRUE(test::run_finished());
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> misplaced{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop.load()) {
                std::shared_lock lock(index_lock);
                for (const FileRecord& record : index_records)
                    if (record.path.rfind(u"T:\\", 0) != 0) misplaced.fetch_add(1);
            }
        });
    for (int i = 0; i < 300; ++i) drive.write("many/f" + std::to_string(i), "");
    // seed.txt, the 300 new files and the "many" folder make 302, since folders are indexed.
    EXPECT_TRUE(eventually([] { return kavo_indexed_file_count() == 302; }));
    // Reindexing while the readers run installs a new index under the exclusive lock.
    ASSERT_TRUE(kavo_start_indexing("T", true, false));
    ASSERT_TRUE(test::run_finished());
    for (int i = 0; i < 300; i += 2) fs::remove(drive.host_path("many/f" + std::to_string(i)));
    // Removing 150 of the files leaves 152.
    EXPECT_TRUE(eventually([] { return kavo_indexed_file_count() == 152; }));
    stop.store(true);
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(misplaced.load(), 0u);
}

}  // namespace
}  // namespace kavo
