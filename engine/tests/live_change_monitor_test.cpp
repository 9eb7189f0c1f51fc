// The kernel change monitors: the journal they write, replayed over the folder's state before
// the changes, must give the folder's state after them.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "os/host/change_monitor.h"
#include "os/host/mapping.h"
#include "queue_bound.h"
#include "src/scan/usn_records.h"

namespace kavo::os::host {
namespace {

namespace fs = std::filesystem;

// One entry of a replayed or listed tree: the inode of the folder holding it and its name. Two
// trees compare equal only when every inode sits under the same parent with the same name.
struct Node {
    uint64_t parent;
    std::u16string name;
    bool operator==(const Node&) const = default;
};
using Tree = std::map<uint64_t, Node>;  // inode → where it is

// Uses lstat, so a symbolic link gives its own inode rather than its target's. Answers 0 when the
// path cannot be read, for example when it vanished between the listing and this call.
uint64_t inode_of(const fs::path& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Lists every entry beneath `root`, but not `root` itself, keyed by inode. Names pass through
// from_host_name, as the monitor's records do. Entries directly under `root` get root's inode as
// their parent.
Tree tree_of(const fs::path& root) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        tree[inode_of(entry.path())] = {inode_of(entry.path().parent_path()),
                                        from_host_name(entry.path().filename().string())};
    return tree;
}

// Removes a node and, as the index does for a folder, everything beneath it.
void erase_tree(Tree& tree, uint64_t frn) {
    // `doomed` grows while it is walked. Each pass over the whole tree adds the children of one
    // doomed inode, so descendants at any depth are gathered before anything is erased.
    std::vector<uint64_t> doomed{frn};
    for (size_t i = 0; i < doomed.size(); ++i)
        for (const auto& [child, node] : tree)
            if (node.parent == doomed[i]) doomed.push_back(child);
    for (const uint64_t gone : doomed) tree.erase(gone);
}

// Replays the journal from `cursor` onto `tree`, as the index follows it.
void replay(const UsnJournalStore& store, int64_t& cursor, Tree& tree) {
    // One read may return up to 1 MiB of records; the loop below keeps reading until a block
    // brings nothing new.
    std::vector<unsigned char> buffer(1 << 20);
    for (;;) {
        // Reads from `cursor` with every reason bit set in the mask, against the store's current
        // journal id.
        ReadUsnJournalData request{cursor, 0xFFFFFFFFu, 0, 0, 0, store.query().usn_journal_id};
        uint32_t returned = 0;
        // ASSERT inside a void function returns from replay on a failed read, leaving `cursor`
        // where it was.
        ASSERT_EQ(
            store.read(request, buffer.data(), static_cast<uint32_t>(buffer.size()), &returned),
            0u);
        // The first 8 bytes of a returned block are the USN to read from next. The cursor moves to
        // it even when no records follow.
        std::memcpy(&cursor, buffer.data(), 8);
        // Only the next USN came back, so the journal is read to its end.
        if (returned <= 8) return;
        UsnRecordWalker walker(buffer.data(), returned);
        for (UsnRecord record; walker.next(record);) {
            // A delete drops the entry together with everything the tree still holds beneath it.
            if (record.reason & usn_reason::file_delete) {
                erase_tree(tree, record.frn);
            } else if (!(record.reason & usn_reason::rename_old_name)) {
                tree[record.frn] = {record.parentFrn, record.name()};
            }
        }
    }
}

// Creates or truncates the file and writes `text`; the temporary stream closes at the end of the
// statement.
void write_file(const fs::path& path, const char* text = "x") { std::ofstream(path) << text; }

// A folder (made as needed) with `count` files f0, f1, ...
void fill(const fs::path& folder, int count) {
    // Creates any missing folders first, so `fill` also works on a path whose parents do not
    // exist.
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) write_file(folder / ("f" + std::to_string(i)));
}

// One monitor under test. The suite runs every test once for each kind.
struct MonitorKind {
    const char* name;
    // Starts a monitor on the drive that writes its records into the store; nullptr fails SetUp.
    std::unique_ptr<ChangeMonitor> (*start)(const Drive&, UsnJournalStore&);
    bool needs_admin;         // fanotify's filesystem-wide mark
    // A kind without a bound skips both overflow tests.
    const char* queue_bound;  // the setting that bounds its kernel queue; none when unlimited
};

// Each test gets a fresh volume folder and a fresh monitor. `tree_` holds the state rebuilt from
// the journal up to `cursor_`.
class LiveChangeMonitor : public ::testing::TestWithParam<MonitorKind> {
protected:
    // The skip comes before anything is made on disk.
    void SetUp() override {
        if (GetParam().needs_admin && geteuid() != 0)
            GTEST_SKIP() << "fanotify's filesystem-wide mark needs root";
        // The path holds the process id and the kind's name, so concurrent runs and parameters do
        // not share a folder. remove_all clears what an earlier run left behind.
        base_ = fs::temp_directory_path() /
                ("kavo-monitor-" + std::to_string(getpid()) + "-" + GetParam().name);
        fs::remove_all(base_);
        // `outside_` is a sibling of the volume under `base_`, so renames between the two move
        // entries into and out of the watched folder.
        root_ = base_ / "volume";
        outside_ = base_ / "elsewhere";
        fs::create_directories(root_ / "docs" / "deep");
        fs::create_directories(outside_ / "incoming" / "inner");
        write_file(root_ / "docs" / "a.txt");
        write_file(root_ / "docs" / "deep" / "b.txt");
        write_file(root_ / "old.txt");
        write_file(outside_ / "incoming" / "inner" / "c.txt");
        // The drive is the root folder together with its device number.
        struct stat st {};
        ASSERT_EQ(stat(root_.c_str(), &st), 0);
        drive_.folder = root_.string();
        drive_.device = st.st_dev;
        // The seed files exist before the monitor starts, so they reach the tree only through the
        // listing below.
        monitor_ = GetParam().start(drive_, store_);
        ASSERT_NE(monitor_, nullptr);
        // Taking the cursor, then the listing, after the monitor has started means any later
        // change is both on disk and in the journal past the cursor.
        cursor_ = store_.query().next_usn;
        tree_ = tree_of(root_);
    }
    // Stops the monitor before removing the folders it watches.
    void TearDown() override {
        monitor_.reset();
        fs::remove_all(base_);
    }

    // Polls until the replayed journal matches the folder; a generous deadline, not a pause.
    void expect_journal_follows(const char* what) {
        // Labels every failure below with the step or case that led to it.
        SCOPED_TRACE(what);
        // The disk state is taken once, so the caller must have finished its changes before
        // calling.
        const Tree want = tree_of(root_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (true) {
            // Each pass resumes at `cursor_`, so no record is applied twice.
            replay(store_, cursor_, tree_);
            // Ends on a match or at the deadline; the checks below then report any mismatch.
            if (tree_ == want || std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Comparing sizes first makes a failure show the two counts.
        EXPECT_EQ(tree_.size(), want.size());
        EXPECT_TRUE(tree_ == want);
    }

    fs::path base_, root_, outside_;
    Drive drive_;
    // Journal id 1 with a maximum size of 32 MiB.
    UsnJournalStore store_{1, 32u << 20, 8u << 20};
    std::unique_ptr<ChangeMonitor> monitor_;
    // Set in SetUp to the store's next USN; replay advances it.
    int64_t cursor_ = 0;
    Tree tree_;
};

// Each step runs and the journal must catch up before the next step. The steps depend on one
// another's names: renamed.txt, then docs becoming Docs, then burst moved into Docs.
TEST_P(LiveChangeMonitor, FollowsFileAndFolderChanges) {
    struct Step {
        const char* what;
        void (*run)(const fs::path& root, const fs::path& outside);
    };
    // Both "over an existing file" steps replace docs/a.txt. The old inode must leave the tree and
    // the new one take its name.
    const Step steps[] = {
        {"create a file", [](const fs::path& r, const fs::path&) { write_file(r / "new.txt"); }},
        {"create a folder and files in it in one burst",
         [](const fs::path& r, const fs::path&) {
             // Makes the folder and its files faster than a monitor could start watching the new
             // folder, so its contents must still be journaled.
             fs::create_directories(r / "burst" / "sub");
             for (int i = 0; i < 50; ++i) write_file(r / "burst" / ("f" + std::to_string(i)));
             write_file(r / "burst" / "sub" / "g");
         }},
        {"rename a file",
         [](const fs::path& r, const fs::path&) { fs::rename(r / "old.txt", r / "renamed.txt"); }},
        {"move a file into a folder",
         [](const fs::path& r, const fs::path&) {
             fs::rename(r / "renamed.txt", r / "docs" / "deep" / "moved.txt");
         }},
        {"rename over an existing file",
         [](const fs::path& r, const fs::path&) {
             // Passes only if the replaced inode is gone, since the listing holds only the new
             // one.
             write_file(r / "replacement.txt");
             fs::rename(r / "replacement.txt", r / "docs" / "a.txt");
         }},
        {"move a file in from outside over an existing file",
         [](const fs::path& r, const fs::path& o) {
             // The file's inode was never in the tree; it arrives only by the rename into the
             // volume.
             write_file(o / "update.txt");
             fs::rename(o / "update.txt", r / "docs" / "a.txt");
         }},
        {"case-only rename of a folder",
         [](const fs::path& r, const fs::path&) { fs::rename(r / "docs", r / "Docs"); }},
        {"move a folder",
         [](const fs::path& r, const fs::path&) { fs::rename(r / "burst", r / "Docs" / "burst"); }},
        {"move a folder in from outside the volume",
         [](const fs::path& r, const fs::path& o) { fs::rename(o / "incoming", r / "incoming"); }},
        {"move a folder out of the volume",
         [](const fs::path& r, const fs::path& o) {
             // The folder and its contents must leave the tree. unseen.txt is written after the
             // move, outside the volume, and must never appear.
             fs::rename(r / "Docs" / "deep", o / "deep");
             write_file(o / "deep" / "unseen.txt");
         }},
        {"delete a file", [](const fs::path& r, const fs::path&) { fs::remove(r / "new.txt"); }},
        {"delete a folder tree",
         [](const fs::path& r, const fs::path&) { fs::remove_all(r / "Docs" / "burst"); }},
        {"changes outside the volume",
         [](const fs::path&, const fs::path& o) { write_file(o / "noise.txt"); }},
    };
    // The steps run in order against one volume and one tree.
    for (const Step& step : steps) {
        step.run(root_, outside_);
        expect_journal_follows(step.what);
    }
}

// Files saved as editors save them, a new file renamed over the old one: the old one leaves the
// tree whatever happens meanwhile, be it other threads creating and deleting files elsewhere on
// the filesystem or the old file held open until after the next change.
TEST_P(LiveChangeMonitor, FilesReplacedByARenameLeave) {
    // One way of saving repeatedly, with optional distractions.
    struct Case {
        const char* what;
        // Save i writes saved(i % 2), so saves 0 and 1 create the two names and the rest each
        // replace one. With 400 saves that makes 398 replacements.
        int saves;  // over two names, so all but the first two replace a file
        bool churn;
        // Opens each file just before it is replaced and keeps it open past the next change.
        bool hold;
    };
    const Case cases[] = {
        {"while other threads create and delete files outside the volume", 400, true, false},
        {"while the replaced files are held open", 6, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tells the churn threads to stop.
        std::atomic<bool> stop{false};
        std::vector<std::thread> churn;
        // Four threads when the case asks for churn, each in its own folder outside the volume.
        for (int t = 0; c.churn && t < 4; ++t)
            churn.emplace_back([&stop, folder = outside_ / std::to_string(t)] {
                fs::create_directories(folder);
                // Creates and unlinks eight names in turn until stopped, so inodes keep being
                // freed and reused while the saves run.
                for (unsigned i = 0; !stop.load(); ++i) {
                    const fs::path path = folder / std::to_string(i % 8);
                    close(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
                    unlink(path.c_str());
                }
            });
        // Open descriptors of files about to be replaced, kept until after the first check.
        std::vector<UniqueFd> held;
        for (int i = 0; i < c.saves; ++i) {
            const fs::path saved = root_ / "docs" / ("saved" + std::to_string(i % 2) + ".txt");
            // The file exists only from the third save on, which is when a rename replaces it.
            if (c.hold && fs::exists(saved)) held.emplace_back(open(saved.c_str(), O_RDONLY));
            write_file(root_ / "docs" / "saving.tmp");
            fs::rename(root_ / "docs" / "saving.tmp", saved);
        }
        // A change after the saves, which the first check must also see.
        write_file(root_ / "next.txt");
        // The churn threads are joined before checking, so the disk state no longer moves.
        stop.store(true);
        for (std::thread& thread : churn) thread.join();
        // Runs while the replaced files are still open (in the holding case), then again after
        // they are let go.
        expect_journal_follows("after the saves and the next change");
        held.clear();
        expect_journal_follows("once nothing holds the replaced files");
    }
}

// Names that are no text the engine can carry as it is: a '\\' inside a name, bytes that are
// not UTF-8. The journal names each as the mapping does, never as the name of another file.
TEST_P(LiveChangeMonitor, FollowsNamesThatAreNotPlainText) {
    // Gathers every name in the tree, ignoring where each entry sits.
    const auto names_in = [](const Tree& tree) {
        std::set<std::u16string> names;
        for (const auto& [frn, node] : tree) names.insert(node.name);
        return names;
    };
    // Each step states names that must be in the replayed tree and names that must not.
    struct Step {
        const char* what;
        void (*run)(const fs::path& root);
        std::vector<std::u16string> present;
        std::vector<std::u16string> absent;
    };
    const Step steps[] = {
        {"create them",
         [](const fs::path& r) {
             // The folder's name holds both kinds of oddity, and a file inside it has an odd name
             // too.
             write_file(r / "back\\slash.txt");
             write_file(r / "bad\xFFname.txt");
             fs::create_directories(r / "dir\x80\\");
             write_file(r / "dir\x80\\" / "in\xC3.txt");
         },
         {u"back\uF05Cslash.txt", u"bad\uF0FFname.txt", u"dir\uF080\uF05C", u"in\uF0C3.txt"},
         {}},
        {"rename them",
         [](const fs::path& r) {
             // One odd name becomes another, one becomes plain text, and the folder moves into
             // docs under a new name. The file inside it keeps its name, so that name stays
             // present.
             fs::rename(r / "back\\slash.txt", r / "back\\slash\xFE.txt");
             fs::rename(r / "bad\xFFname.txt", r / "plain.txt");
             fs::rename(r / "dir\x80\\", r / "docs" / "\xED\xA0\x80");
         },
         {u"back\uF05Cslash\uF0FE.txt", u"plain.txt", u"\uF0ED\uF0A0\uF080", u"in\uF0C3.txt"},
         {u"back\uF05Cslash.txt", u"bad\uF0FFname.txt", u"dir\uF080\uF05C"}},
    };
    // Tree equality alone would pass if names were merely consistent; the explicit lists also pin
    // each name to the expected string.
    for (const Step& step : steps) {
        step.run(root_);
        expect_journal_follows(step.what);
        const std::set<std::u16string> names = names_in(tree_);
        for (const std::u16string& name : step.present)
            EXPECT_TRUE(names.contains(name)) << step.what;
        for (const std::u16string& name : step.absent)
            EXPECT_FALSE(names.contains(name)) << step.what;
    }
}

// Changes whose events are lost, as in an overflow of the kernel's queue, reach the journal all
// the same, and so do changes made while the monitor recovers.
TEST_P(LiveChangeMonitor, ChangesLostInAnOverflowReachTheJournal) {
    // Only the unbounded fanotify kind has no queue to overflow.
    if (GetParam().queue_bound == nullptr) GTEST_SKIP() << "an unlimited queue does not overflow";
    struct Case {
        const char* what;
        void (*lost)(const fs::path& root, const fs::path& outside);
        // Null for every case but the last.
        void (*meanwhile)(const fs::path& root);  // while the monitor recovers
    };
    const Case cases[] = {
        {"files and folders created, renamed, moved and deleted",
         [](const fs::path& r, const fs::path&) {
             // The cases share one tree. This one leaves deeper holding b.txt and a2.txt, and
             // papers holding inner with its 200 files.
             fill(r / "burst" / "inner", 200);
             fs::remove(r / "old.txt");
             fs::rename(r / "docs" / "a.txt", r / "docs" / "deep" / "a2.txt");
             fs::rename(r / "docs" / "deep", r / "deeper");
             fs::rename(r / "docs", r / "papers");
             fs::rename(r / "burst" / "inner", r / "papers" / "inner");
             fs::remove_all(r / "burst");
         },
         nullptr},
        {"folders swapped, and a folder replaced by another of its name",
         [](const fs::path& r, const fs::path&) {
             // Swapping the folders leaves papers with b.txt and a2.txt and deeper with inner.
             // inner is then deleted and remade, so the same name now holds new inodes: f0, f1,
             // f2.
             fs::rename(r / "papers", r / "swap");
             fs::rename(r / "deeper", r / "papers");
             fs::rename(r / "swap", r / "deeper");
             fs::remove_all(r / "deeper" / "inner");
             fill(r / "deeper" / "inner", 3);
         },
         nullptr},
        {"content moved out of a folder that is deleted, a file replaced by a folder",
         [](const fs::path& r, const fs::path&) {
             // kept takes the three files. Removing papers/b.txt and filling a folder of the same
             // name turns a file into a folder holding f0 and f1.
             fs::rename(r / "deeper" / "inner", r / "kept");
             fs::remove_all(r / "deeper");
             fs::remove(r / "papers" / "b.txt");
             fill(r / "papers" / "b.txt", 2);
         },
         nullptr},
        {"folders moved in from outside the volume and out of it",
         [](const fs::path& r, const fs::path& o) {
             // incoming brings inner/c.txt from outside, and kept leaves the volume.
             fs::rename(o / "incoming", r / "incoming");
             fs::rename(r / "kept", o / "kept");
         },
         nullptr},
        {"a large burst, with changes while the monitor walks the volume",
         [](const fs::path& r, const fs::path&) {
             // 40 folders of 250 files: 10 000 files whose events are lost.
             for (int i = 0; i < 40; ++i) fill(r / "large" / std::to_string(i), 250);
         },
         [](const fs::path& r) {
             // Renames each large folder, removes the even-numbered ones and makes 20 files per
             // new folder, all while the monitor may still be walking the volume.
             for (int i = 0; i < 40; ++i) {
                 const fs::path folder = r / "large" / std::to_string(i);
                 fs::rename(folder, r / "large" / ("moved" + std::to_string(i)));
                 fill(r / "during" / std::to_string(i), 20);
                 if (i % 2 == 0) fs::remove_all(r / "large" / ("moved" + std::to_string(i)));
             }
         }},
    };
    for (const Case& c : cases) {
        // The changes of `lost` are made under overflow_for_test, so their events count as lost.
        // `meanwhile` runs once it returns.
        monitor_->overflow_for_test([&] { c.lost(root_, outside_); });
        if (c.meanwhile != nullptr) c.meanwhile(root_);
        expect_journal_follows(c.what);
    }
}

// A real overflow: a monitor whose kernel queue holds a few events, and bursts of several
// writers until one has overflowed it.
TEST_P(LiveChangeMonitor, ARealOverflowOfTheKernelsQueueIsRecoveredFrom) {
    // Writing the queue setting under /proc/sys needs root.
    if (GetParam().queue_bound == nullptr) GTEST_SKIP() << "an unlimited queue does not overflow";
    if (geteuid() != 0) GTEST_SKIP() << "the kernel's queue bound is set by root";
    // Stops the monitor SetUp started, so that only one watches the volume.
    monitor_.reset();
    {
        // The monitor is started while the bound is lowered to 16, so its queue is made with that
        // bound.
        const test::LoweredQueueBound lowered(GetParam().queue_bound, 16);
        // A failed write of the setting makes `lowered` false.
        if (!lowered) GTEST_SKIP() << "cannot set " << GetParam().queue_bound;
        monitor_ = GetParam().start(drive_, store_);
    }
    ASSERT_NE(monitor_, nullptr);
    // At most five rounds, ending early once the monitor has counted an overflow. Each round has
    // four writers make 400 files, rename the folder and delete 200, about 2 400 events against a
    // queue of 16.
    for (int round = 0; round < 5 && monitor_->overflows() == 0; ++round) {
        std::vector<std::thread> writers;
        for (int w = 0; w < 4; ++w)
            writers.emplace_back(
                [folder = root_ / ("round" + std::to_string(round)) / std::to_string(w)] {
                    fill(folder / "made", 400);
                    fs::rename(folder / "made", folder / "renamed");
                    for (int i = 0; i < 400; i += 2)
                        fs::remove(folder / "renamed" / ("f" + std::to_string(i)));
                });
        for (std::thread& writer : writers) writer.join();
        // The journal must match the disk after every round, not only the last.
        expect_journal_follows(("burst " + std::to_string(round)).c_str());
    }
    EXPECT_GT(monitor_->overflows(), 0u) << "a queue of 16 events never overflowed";
}

// Writers that delete files while others make theirs: each freed inode is soon another file's,
// and the events of the first file are often read after the second was learnt.
TEST_P(LiveChangeMonitor, InodesReusedAtOnceAreFollowed) {
    // Eight writers each make three folders of 500 files and delete the 250 even-numbered ones: 6
    // 000 deletes whose inodes the other writers' creates can take at once.
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w)
        writers.emplace_back([folder = root_ / ("writer" + std::to_string(w))] {
            for (int d = 0; d < 3; ++d) {
                const fs::path made = folder / std::to_string(d);
                fill(made, 500);
                for (int i = 0; i < 500; i += 2) fs::remove(made / ("f" + std::to_string(i)));
            }
        });
    for (std::thread& writer : writers) writer.join();
    expect_journal_follows("after the writers");
}

// Sets CAP_SYS_ADMIN in the calling thread's effective set on or off.
void set_admin(bool on) {
    // pid 0 names the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return;
    const unsigned mask = 1u << CAP_SYS_ADMIN;
    data[0].effective =
        on ? data[0].effective | (data[0].permitted & mask) : data[0].effective & ~mask;
    syscall(SYS_capset, &header, data);
}

// What a process without the rights for a filesystem-wide fanotify mark gets.
std::unique_ptr<ChangeMonitor> start_without_admin(const Drive& drive, UsnJournalStore& store) {
    // Drops the capability just for the start, so start_change_monitor chooses as it would for a
    // process without it. It is raised again so later tests keep it.
    set_admin(false);
    auto monitor = start_change_monitor(drive, store);
    set_admin(true);
    return monitor;
}

// Settings whose value bounds each kernel queue; the overflow tests lower them.
constexpr const char* kFanotifyBound = "/proc/sys/fs/fanotify/max_queued_events";
constexpr const char* kInotifyBound = "/proc/sys/fs/inotify/max_queued_events";

// Gives start_fanotify_monitor the signature of MonitorKind::start.
std::unique_ptr<ChangeMonitor> start_fanotify(const Drive& drive, UsnJournalStore& store) {
    return start_fanotify_monitor(drive, store);
}

// The same monitor started with its extra argument set to true; the suite pairs it with fanotify's
// queue bound.
std::unique_ptr<ChangeMonitor> start_bounded_fanotify(const Drive& drive, UsnJournalStore& store) {
    return start_fanotify_monitor(drive, store, true);
}

// Four kinds; each test's name ends with the kind's name.
INSTANTIATE_TEST_SUITE_P(
    Monitors, LiveChangeMonitor,
    ::testing::Values(MonitorKind{"fanotify", start_fanotify, true, nullptr},
                      MonitorKind{"fanotify_bounded", start_bounded_fanotify, true, kFanotifyBound},
                      MonitorKind{"inotify", start_inotify_monitor, false, kInotifyBound},
                      MonitorKind{"without_admin", start_without_admin, false, kInotifyBound}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavo::os::host
