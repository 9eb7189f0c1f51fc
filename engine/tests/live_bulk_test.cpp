// Bulk folder deletes, renames and moves made by another process on a live drive of tens of
// thousands of files: the index ends holding exactly the paths that `find` lists on disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "indexing_helpers.h"
#include "os/host/drive_table.h"
#include "temp_drive.h"

namespace kavo {
namespace {

using test::eventually;
using test::index_paths;
using test::sorted;
using test::TempDrive;

// Answers the output of a shell command, line by line; false when it does not end with 0.
bool run_lines(const std::string& command, std::vector<std::string>& lines) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(std::move(line));
    }
    return ::pclose(pipe) == 0;
}

class LiveBulk : public ::testing::TestWithParam<bool> {
protected:
    bool include_folders() const { return GetParam(); }

    // Folder `relative` with `files` files and `subfolders` subfolders of `files / 2` files each.
    void make_folder(const std::string& relative, int files, int subfolders) {
        for (int i = 0; i < files; ++i) drive_.write(relative + "/f" + std::to_string(i), "");
        for (int s = 0; s < subfolders; ++s)
            make_folder(relative + "/s" + std::to_string(s), files / 2, subfolders / 2);
    }

    std::vector<std::u16string> disk_paths() const {
        return sorted(test::posix::find_paths(drive_, include_folders()));
    }

    TempDrive drive_{u'T'};
};

TEST_P(LiveBulk, FolderDeletesRenamesAndMovesLeaveExactlyTheDisksPaths) {
    // Folders beside others whose names differ in letter case alone, as Linux allows.
    make_folder("batch/Data", 400, 4);
    make_folder("batch/data", 300, 4);
    make_folder("batch/Docs", 400, 4);
    make_folder("batch/docs", 300, 4);
    for (int m = 0; m < 10; ++m) make_folder("moves/src/m" + std::to_string(m), 300, 4);
    drive_.write("moves/dst/keep.txt", "");
    for (int g = 0; g < 10; ++g) make_folder("gone/g" + std::to_string(g), 300, 4);
    ASSERT_TRUE(kavo_start_indexing("T", include_folders(), false));
    ASSERT_TRUE(test::run_finished());
    ASSERT_TRUE(kavo_is_index_ready());
    ASSERT_EQ(sorted(index_paths()), disk_paths());

    std::vector<std::string> ignored;
    ASSERT_TRUE(run_lines("cd '" + drive_.host_path().string() +
                              "' && rm -rf batch/Data && mv batch/Docs batch/Papers && "
                              "mv moves/src/m0 moves/dst/ && mv moves/src/m1/s0 moves/dst/ && "
                              "mv moves/src moves/dst/nested && mv moves/dst/nested/m2 moves/m2 && "
                              "for g in 0 1 2 3 4 5 6 7 8 9; do "
                              "mv gone/g$g gone/h$g && rm -rf gone/h$g; done",
                          ignored));
    const std::vector<std::u16string> want = disk_paths();
    EXPECT_TRUE(
        eventually([&] { return sorted(index_paths()) == want; }, std::chrono::seconds(120)));
    const std::vector<std::u16string> have = sorted(index_paths());
    EXPECT_EQ(have.size(), want.size());
    EXPECT_EQ(have, want);
    EXPECT_EQ(kavo_indexed_file_count(), want.size());
    EXPECT_STREQ(kavo_last_error(), "");
}

INSTANTIATE_TEST_SUITE_P(Folders, LiveBulk, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithFolders" : "FilesOnly"; });

}  // namespace
}  // namespace kavo
