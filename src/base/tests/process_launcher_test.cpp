// The real launcher: programs started directly, waited on or left running in a folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/process_launcher.h"
#include "base/tests/child_processes.h"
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

using test::children;
using test::eventually;
using test::running;

// An opener that runs the viewer in the foreground: run answers at its deadline without waiting
// for the program, which is reaped once it ends. The program waits for a file the test writes,
// so it is still running at the deadline however slow the machine is.
TEST(PosixLauncher, RunLeavesAProgramStillRunningAtTheDeadlineAndReapsIt) {
    kavo::test::TempDrive drive(u'L');
    const std::string go = drive.host_path("go").string();
    const std::string ended = drive.host_path("ended").string();
    PosixProcessLauncher launcher;
    const Result<void> left = launcher.run(
        {"sh", "-c",
         "while [ ! -e \"$0\" ]; do sleep 0.05; done; echo late failure >&2; touch \"$1\"; "
         "exit 4",
         go, ended},
        Clock::now() + std::chrono::milliseconds(200));
    EXPECT_TRUE(left.ok()) << left.error();
    EXPECT_FALSE(std::filesystem::exists(ended));
    ASSERT_EQ(children().size(), 1u);
    drive.write("go", "");
    // Reaped, not merely ended: a child that has ended stays listed until it is reaped.
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(ended) && children().empty(); }));
    // A failure within the wait is still the answer, even when the program took a while.
    EXPECT_EQ(launcher.run({"sh", "-c", "sleep 0.3; echo refused >&2; exit 3"}, generous()).error(),
              "refused");
}

// A helper whose answer is needed: one that never answers is ended at the deadline together
// with what it started; one that answers in time is answered as run answers.
TEST(PosixLauncher, AskEndsAHelperThatHasNotAnsweredByTheDeadline) {
    kavo::test::TempDrive drive(u'L');
    const std::string started = drive.host_path("started").string();
    PosixProcessLauncher launcher;
    // The helper starts a program of its own and records its id, then waits forever.
    const Result<void> silent =
        launcher.ask({"sh", "-c", "sleep 300 & echo $! > \"$0\"; wait", started},
                     Clock::now() + std::chrono::seconds(1));
    ASSERT_FALSE(silent.ok());
    EXPECT_EQ(silent.error(), "sh did not answer in time");
    EXPECT_TRUE(eventually([] { return children().empty(); }));
    std::ifstream recorded(started);
    int grandchild = 0;
    if (recorded >> grandchild) {
        EXPECT_TRUE(eventually([&] { return !running(grandchild); })) << grandchild;
    }
    EXPECT_TRUE(launcher.ask({"true"}, generous()).ok());
    EXPECT_EQ(launcher.ask({"sh", "-c", "echo no such name >&2; exit 1"}, generous()).error(),
              "no such name");
    EXPECT_EQ(launcher.ask({"kavo-no-such-program"}, generous()).error(),
              "No such file or directory");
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
