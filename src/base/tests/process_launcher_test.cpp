// The real launcher: programs started directly, waited on or left running in a folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/process_launcher.h"
#include "temp_drive.h"

namespace kavo {
namespace {

TEST(PosixLauncher, FindsProgramsOnThePath) {
    PosixProcessLauncher launcher;
    EXPECT_TRUE(launcher.available("ls"));
    EXPECT_TRUE(launcher.available("/bin/ls"));
    EXPECT_FALSE(launcher.available("kavo-no-such-program"));
    EXPECT_FALSE(launcher.available(""));
}

using Clock = std::chrono::steady_clock;

// Far enough off that a program ending at once on a loaded machine ends before it.
Clock::time_point generous() { return Clock::now() + std::chrono::seconds(30); }

TEST(PosixLauncher, RunReportsStartErrorsErrorOutputAndExitStatus) {
    PosixProcessLauncher launcher;
    EXPECT_TRUE(launcher.run({"true"}, generous()).ok());
    const Result<void> missing = launcher.run({"kavo-no-such-program"}, generous());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
    const Result<void> listed = launcher.run({"ls", "/kavo-no-such-folder"}, generous());
    ASSERT_FALSE(listed.ok());
    EXPECT_NE(listed.error().find("kavo-no-such-folder"), std::string::npos) << listed.error();
    EXPECT_EQ(launcher.run({"false"}, generous()).error(), "false exited with status 1");
    // Arguments reach the program as they are: no shell takes the quote or the semicolon apart.
    kavo::test::TempDrive drive(u'L');
    EXPECT_TRUE(launcher.run({"touch", drive.host_path("a'; b").string()}, generous()).ok());
    EXPECT_TRUE(std::filesystem::exists(drive.host_path("a'; b")));
}

// The ids of this process's children that have ended and not been reaped.
std::vector<int> zombie_children() {
    std::vector<int> zombies;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The fields after the parenthesised name: state, then the parent's id.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        char state = 0;
        int parent = 0;
        if (fields >> state >> parent && parent == getpid() && state == 'Z') {
            zombies.push_back(std::stoi(entry.path().filename().string()));
        }
    }
    return zombies;
}

// An opener that runs the viewer in the foreground: run answers at its deadline without waiting
// for the program, which is reaped once it ends.
TEST(PosixLauncher, RunLeavesAProgramStillRunningAtTheDeadlineAndReapsIt) {
    kavo::test::TempDrive drive(u'L');
    const std::string ended = drive.host_path("ended").string();
    PosixProcessLauncher launcher;
    const auto before = Clock::now();
    const Result<void> left =
        launcher.run({"sh", "-c", "sleep 2; echo late failure >&2; touch \"$0\"; exit 4", ended},
                     before + std::chrono::milliseconds(200));
    EXPECT_TRUE(left.ok()) << left.error();
    EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(1500));
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while ((!std::filesystem::exists(ended) || !zombie_children().empty()) &&
           Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(std::filesystem::exists(ended));
    EXPECT_TRUE(zombie_children().empty());
    // A failure within the wait is still the answer, even when the program took a while.
    EXPECT_EQ(launcher.run({"sh", "-c", "sleep 0.3; echo refused >&2; exit 3"}, generous()).error(),
              "refused");
}

TEST(PosixLauncher, StartWorksInTheFolderWithoutWaiting) {
    kavo::test::TempDrive drive(u'L');
    PosixProcessLauncher launcher;
    ASSERT_TRUE(launcher.start({"touch", "started"}, drive.host_path()).ok());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(drive.host_path("started")) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(std::filesystem::exists(drive.host_path("started")));
    EXPECT_FALSE(launcher.start({"touch", "x"}, drive.host_path("no-such-folder")).ok());
}

}  // namespace
}  // namespace kavo
