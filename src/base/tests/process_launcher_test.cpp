// The real launcher: programs started directly, waited on or left running in a folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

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

TEST(PosixLauncher, RunReportsStartErrorsErrorOutputAndExitStatus) {
    PosixProcessLauncher launcher;
    EXPECT_TRUE(launcher.run({"true"}).ok());
    const Result<void> missing = launcher.run({"kavo-no-such-program"});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
    const Result<void> listed = launcher.run({"ls", "/kavo-no-such-folder"});
    ASSERT_FALSE(listed.ok());
    EXPECT_NE(listed.error().find("kavo-no-such-folder"), std::string::npos) << listed.error();
    EXPECT_EQ(launcher.run({"false"}).error(), "false exited with status 1");
    // Arguments reach the program as they are: no shell takes the quote or the semicolon apart.
    kavo::test::TempDrive drive(u'L');
    EXPECT_TRUE(launcher.run({"touch", drive.host_path("a'; b").string()}).ok());
    EXPECT_TRUE(std::filesystem::exists(drive.host_path("a'; b")));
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
