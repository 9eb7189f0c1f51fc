// Hard links and the kinds of entries on a temporary drive: a fresh index and live updates,
// through either change monitor, give every name of a file a record of its own, and every kind
// of entry the record the disk gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "indexing_helpers.h"
#include "os/host/drive_table.h"
#include "os/host/journal.h"
#include "temp_drive.h"

namespace kavo {
namespace {

namespace fs = std::filesystem;
namespace host = os::host;
using test::eventually;
using test::TempDrive;

struct Entry {
    std::u16string path;  // lower-cased
    bool is_directory;
    auto operator<=>(const Entry&) const = default;
};
using Entries = std::vector<Entry>;

void PrintTo(const Entry& entry, std::ostream* out) {
    for (const char16_t unit : entry.path) *out << (unit < 0x80 ? static_cast<char>(unit) : '?');
    if (entry.is_directory) *out << " (folder)";
}

Entries index_entries() {
    Entries entries;
    {
        std::shared_lock lock(index_lock);
        for (const FileRecord& record : index_records) {
            std::u16string path(record.path);
            to_lower_in_place(path);
            entries.push_back({std::move(path), record.isDirectory});
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The drive's entries as the index should hold them with folders: a link to a folder is a
// folder, which is not entered.
Entries disk_entries(const TempDrive& drive) {
    Entries entries;
    for (const auto& entry : fs::recursive_directory_iterator(drive.host_path())) {
        std::u16string path =
            drive.engine_path(entry.path().lexically_relative(drive.host_path()).generic_string());
        to_lower_in_place(path);
        entries.push_back({std::move(path), entry.is_directory()});
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

struct Monitor {
    const char* name;
    bool inotify;  // as a process without the rights for fanotify follows a drive
};

void PrintTo(const Monitor& monitor, std::ostream* out) { *out << monitor.name; }

class LiveAndFresh : public ::testing::TestWithParam<Monitor> {
protected:
    void SetUp() override {
        if (GetParam().inotify) ::setenv("KAVO_CHANGE_MONITOR", "inotify", 1);
    }
    void TearDown() override { ::unsetenv("KAVO_CHANGE_MONITOR"); }

    void index() const {
        ASSERT_TRUE(kavo_start_indexing("T", true, false));
        ASSERT_TRUE(test::run_finished());
        ASSERT_TRUE(kavo_is_index_ready());
        ASSERT_STREQ(kavo_last_error(), "");
    }

    void expect_index_is_disk(const std::string& what) const {
        SCOPED_TRACE(what);
        const Entries want = disk_entries(drive_);
        EXPECT_TRUE(eventually([&] { return index_entries() == want; }));
        EXPECT_EQ(index_entries(), want);
        EXPECT_EQ(kavo_indexed_file_count(), want.size());
        EXPECT_STREQ(kavo_last_error(), "");
    }

    void link(const std::string& from, const std::string& to) const {
        fs::create_hard_link(drive_.host_path(from), drive_.host_path(to));
    }
    void rename(const std::string& from, const std::string& to) const {
        fs::rename(drive_.host_path(from), drive_.host_path(to));
    }
    void remove(const std::string& relative) const { fs::remove(drive_.host_path(relative)); }

    TempDrive drive_{u'T'};
};

using HardLinks = LiveAndFresh;

// A search for `query` of the size `size`, made within the last hour, finds each of `names`.
void expect_found(const char* query, uint64_t size, const std::vector<std::string>& names) {
    const auto now = static_cast<int64_t>(std::time(nullptr));
    char* answer = kavo_search_files_json(query, "txt", size, size, now - 3600, now + 3600, 100);
    ASSERT_NE(answer, nullptr);
    const std::string json(answer);
    kavo_free_string(answer);
    for (const std::string& name : names)
        EXPECT_NE(json.find("\"name\":\"" + name + "\""), std::string::npos)
            << name << " in " << json;
}

TEST_P(HardLinks, EveryNameIsARecordFreshAndLive) {
    for (int i = 1; i <= 20; ++i) {
        const std::string n = std::to_string(i);
        drive_.write("hl/h" + n + ".txt", n);
        drive_.mkdir("hl2");
        link("hl/h" + n + ".txt", "hl/l" + n + ".txt");
        link("hl/h" + n + ".txt", "hl2/x" + n + ".txt");
    }
    index();
    expect_index_is_disk("a fresh index");
    expect_found("20.txt", 2, {"h20.txt", "l20.txt", "x20.txt"});

    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"another name for a linked file", [&] { link("hl/h1.txt", "hl2/more1.txt"); }},
        {"a second name for a file that had one",
         [&] {
             drive_.write("solo.txt", "solo");
             link("solo.txt", "hl/solo2.txt");
         }},
        {"rename one name", [&] { rename("hl/l2.txt", "hl/l2-renamed.txt"); }},
        {"move one name into another folder", [&] { rename("hl2/x3.txt", "hl/x3-moved.txt"); }},
        {"delete one name of each of ten files",
         [&] {
             for (int i = 1; i <= 10; ++i) remove("hl/h" + std::to_string(i) + ".txt");
         }},
        {"delete every name of a file",
         [&] {
             remove("hl/l11.txt");
             remove("hl2/x11.txt");
             remove("hl/h11.txt");
         }},
        {"delete the name a file had first", [&] { remove("solo.txt"); }},
        {"a new file under a name that a link had", [&] { drive_.write("hl/h1.txt", "new"); }},
        {"rename the folder of links", [&] { rename("hl2", "hl3"); }},
        {"a rename onto a name of another linked file",
         [&] { rename("hl/l12.txt", "hl3/x13.txt"); }},
        {"a renamed name renamed again", [&] { rename("hl/l2-renamed.txt", "hl3/l2.txt"); }},
        {"a rename onto the name a file had before its link was made",
         [&] {
             drive_.write("first.txt", "first");
             link("first.txt", "hl/first2.txt");
             rename("hl/l14.txt", "first.txt");
         }},
        {"another file that had one name gets a second",
         [&] {
             drive_.write("second.txt", "second");
             link("second.txt", "hl/second2.txt");
         }},
        {"that name deleted right after a rename",
         [&] {
             rename("hl/l15.txt", "hl/l15-renamed.txt");
             remove("hl/second2.txt");
         }},
    };
    for (const Step& step : steps) {
        step.run();
        expect_index_is_disk(step.what);
    }
    expect_found("2.txt", 1, {"l2.txt", "x2.txt"});
    expect_found("solo", 4, {"solo2.txt"});

    index();
    expect_index_is_disk("a fresh index after the changes");
    expect_found("2.txt", 1, {"l2.txt", "x2.txt"});
}

// tar makes the second and further names of a file as hard links of the first.
TEST_P(HardLinks, AnExtractedArchiveIsIndexedAsTheDiskHoldsIt) {
    const TempDrive source(u'S');
    source.write("pkg/bin/tool", "tool");
    source.write("pkg/lib/data.txt", "data");
    source.write("pkg/share/doc.txt", "doc");
    fs::create_hard_link(source.host_path("pkg/bin/tool"), source.host_path("pkg/bin/tool-2"));
    fs::create_hard_link(source.host_path("pkg/bin/tool"), source.host_path("pkg/lib/tool"));
    fs::create_hard_link(source.host_path("pkg/lib/data.txt"),
                         source.host_path("pkg/share/data.txt"));
    const fs::path archive = source.host_path("pkg.tar");
    ASSERT_EQ(
        std::system(
            ("tar -cf " + quoted(archive) + " -C " + quoted(source.host_path()) + " pkg").c_str()),
        0);
    drive_.mkdir("first");
    drive_.mkdir("second");
    index();
    ASSERT_EQ(
        std::system(
            ("tar -xf " + quoted(archive) + " -C " + quoted(drive_.host_path("first"))).c_str()),
        0);
    expect_index_is_disk("extracted while live");
    ASSERT_EQ(
        std::system(
            ("tar -xf " + quoted(archive) + " -C " + quoted(drive_.host_path("second"))).c_str()),
        0);
    expect_index_is_disk("extracted again beside it");
    index();
    expect_index_is_disk("a fresh index");
}

// An overflow of inotify's queue is recovered from by a walk of the drive (fanotify's queue is
// unlimited for root).
using HardLinksOverflow = LiveAndFresh;

TEST_P(HardLinksOverflow, LinksChangedInAnOverflowReachTheIndex) {
    for (int i = 1; i <= 10; ++i) {
        const std::string n = std::to_string(i);
        drive_.write("hl/h" + n, n);
        link("hl/h" + n, "hl/l" + n);
    }
    index();
    ASSERT_TRUE(host::journal_overflow_for_test(*host::drive_for_letter(u'T'), [&] {
        drive_.mkdir("more");
        for (int i = 1; i <= 5; ++i) {
            const std::string n = std::to_string(i);
            link("hl/h" + n, "more/m" + n);
            remove("hl/l" + n);
        }
        rename("hl/h6", "more/h6");
        drive_.write("one", "1");
        link("one", "more/one");
    }));
    expect_index_is_disk("after the overflow");
    remove("more/m1");
    expect_index_is_disk("a change after the overflow");
}

using EntryKinds = LiveAndFresh;

// Each kind made, renamed and removed while live gives the records a fresh index gives.
TEST_P(EntryKinds, LiveRecordsAreTheFreshIndexs) {
    drive_.write("target.txt", "t");
    drive_.mkdir("target-folder");
    drive_.write("target-folder/inside.txt", "i");
    index();
    struct Kind {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Kind kinds[] = {
        {"file", [&](const std::string& at) { drive_.write(at, "f"); }},
        {"folder", [&](const std::string& at) { drive_.mkdir(at); }},
        {"link to a file", [&](const std::string& at) { drive_.symlink("../target.txt", at); }},
        {"link to a folder",
         [&](const std::string& at) { drive_.symlink("../target-folder", at); }},
        {"dangling link", [&](const std::string& at) { drive_.symlink("../nowhere", at); }},
    };
    drive_.mkdir("made");
    for (const Kind& kind : kinds) kind.make(std::string("made/") + kind.name);
    expect_index_is_disk("made live");
    const Entries made_live = index_entries();
    index();
    EXPECT_EQ(index_entries(), made_live) << "fresh after making";

    drive_.mkdir("moved");
    for (const Kind& kind : kinds)
        rename(std::string("made/") + kind.name, std::string("moved/") + kind.name + " renamed");
    expect_index_is_disk("renamed live");
    const Entries renamed_live = index_entries();
    index();
    EXPECT_EQ(index_entries(), renamed_live) << "fresh after renaming";

    for (const Kind& kind : kinds) remove(std::string("moved/") + kind.name + " renamed");
    expect_index_is_disk("removed live");
}

const Monitor kMonitors[] = {{"fanotify", false}, {"inotify", true}};
const auto kMonitorName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Monitors, HardLinks, ::testing::ValuesIn(kMonitors), kMonitorName);
INSTANTIATE_TEST_SUITE_P(Monitors, EntryKinds, ::testing::ValuesIn(kMonitors), kMonitorName);
INSTANTIATE_TEST_SUITE_P(Monitors, HardLinksOverflow, ::testing::Values(kMonitors[1]),
                         kMonitorName);

}  // namespace
}  // namespace kavo
