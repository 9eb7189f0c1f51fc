// Reveal against a real session bus whose file manager has stopped: the D-Bus call that never
// answers is ended and the folder is opened instead, well within the wait the page sees.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/process_launcher.h"
#include "base/tests/child_processes.h"
#include "commands/file_ops.h"
#include "commands/host_shell_ops.h"
#include "temp_drive.h"

extern char** environ;

namespace kavo::commands {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Owns the file manager's name on the session bus, says where that bus is, and stops itself:
// a file manager that is stopped or hung, whose calls wait in its queue.
constexpr const char* kStoppedFileManager = R"py(
import os, signal, sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
              "RequestName", GLib.Variant("(su)", ("org.freedesktop.FileManager1", 4)),
              GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None)
with open(sys.argv[1] + ".tmp", "w") as ready:
    ready.write("%d\n%s\n" % (os.getpid(), os.environ["DBUS_SESSION_BUS_ADDRESS"]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
os.kill(os.getpid(), signal.SIGSTOP)
)py";

class StoppedFileManager : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        for (const char* program : {"/usr/bin/dbus-run-session", "/usr/bin/python3"}) {
            if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed";
        }
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        drive.write("docs/a.txt", "a");
        drive.write("owner.py", kStoppedFileManager);
        const std::string script = drive.host_path("owner.py").string();
        const std::string ready = drive.host_path("ready").string();
        std::vector<char*> argv{
            const_cast<char*>("dbus-run-session"), const_cast<char*>("--"),
            const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
            const_cast<char*>(ready.c_str()),      nullptr};
        ASSERT_EQ(posix_spawn(&session_, "/usr/bin/dbus-run-session", nullptr, nullptr, argv.data(),
                              environ),
                  0);
        ASSERT_TRUE(test::eventually([&] { return fs::exists(ready); }))
            << "the file manager never owned its name";
        std::ifstream in(ready);
        std::string address;
        ASSERT_TRUE(in >> owner_ >> address);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

        // Only the D-Bus client of the case and an opener that records what it was given.
        drive.mkdir("bin");
        fs::create_symlink(fs::path("/usr/bin") / GetParam(), drive.host_path("bin") / GetParam());
        drive.write("bin/gio",
                    "#!/bin/sh\necho \"$@\" > \"" + drive.host_path("opened").string() + "\"\n");
        fs::permissions(drive.host_path("bin/gio"), fs::perms::owner_all);
        setenv("PATH", drive.host_path("bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (owner_ > 0) kill(owner_, SIGKILL);
        if (session_ > 0) {
            // The session ends with its program; it is ended too if it has not by then.
            int status = 0;
            if (!test::eventually([&] { return waitpid(session_, &status, WNOHANG) != 0; })) {
                kill(session_, SIGKILL);
                waitpid(session_, &status, 0);
            }
        }
    }

    kavo::test::TempDrive drive{u'T'};
    pid_t session_ = 0;
    int owner_ = 0;
    std::string saved_path_;
};

TEST_P(StoppedFileManager, RevealOpensTheFolderInsteadAndLeavesNoHelperRunning) {
    PosixProcessLauncher launcher;
    HostShellOps shell{launcher, ""};
    const auto before = Clock::now();
    const Result<void> shown =
        reveal_in_folder(shell, wide_to_utf8(drive.engine_path("docs/a.txt")));
    const auto took = Clock::now() - before;
    ASSERT_TRUE(shown.ok()) << shown.error();
    EXPECT_LT(took, std::chrono::seconds(2));
    std::ifstream opened(drive.host_path("opened"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(opened), {}),
              "open " + drive.host_path("docs").string() + "\n");
    // Nothing of the reveal's is left: the session's own program is the only child.
    EXPECT_TRUE(test::eventually([&] {
        const std::vector<int> left = test::children();
        return left.size() == 1 && left[0] == session_;
    }));
}

INSTANTIATE_TEST_SUITE_P(Clients, StoppedFileManager, testing::Values("gdbus", "dbus-send"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace kavo::commands
