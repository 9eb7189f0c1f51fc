// The cached drive table follows KAVO_DRIVES and the mount table from one search to the next.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "os/host/drive_table.h"
#include "search_fixture.h"

namespace kavo {
namespace {

using test::search_json;

class DriveTableSearch : public test::SearchIndexTest {};

TEST_F(DriveTableSearch, AChangedDriveSettingIsSeenByTheNextSearch) {
    test::TempDrive first(u'R');
    test::TempDrive second(u'Q');
    first.write("probe.txt", "abc");
    second.write("probe.txt", "abcde");
    test::install_index({{u"R:\\probe.txt"}});

    EXPECT_NE(search_json("probe").find("\"size\":3,"), std::string::npos);
    // R: now names the second folder.
    test::posix::serve('R', second.host_path(), "");
    EXPECT_NE(search_json("probe").find("\"size\":5,"), std::string::npos);
    // Without R: the path is not found and the hit is dropped.
    test::posix::withdraw('R');
    EXPECT_EQ(search_json("probe"), "[]");
}

bool can_unshare_mounts() {
    const pid_t child = ::fork();
    if (child == 0) _exit(::unshare(CLONE_NEWNS) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The first answer of `query` within a second that `accept` takes.
template <typename Accept>
bool answers_soon(const char* query, Accept accept) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!accept(search_json(query))) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// In a process of its own and a private mount namespace: a filesystem mounted after a search is
// the next drive letter for the searches after it, and gone again once unmounted.
int mount_and_unmount_between_searches() {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        return 2;
    ::unsetenv("KAVO_DRIVES");
    const std::vector<os::host::Drive> table = os::host::drives();
    const char16_t letter = table.empty() ? u'D' : static_cast<char16_t>(table.back().letter + 1);
    if (letter > u'Z') return 0;  // no letter left for another mount
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kavo-mount-" + std::to_string(::getpid()));
    std::filesystem::create_directory(folder);
    const std::u16string path = std::u16string{letter} + u":\\mounted-probe.txt";
    test::install_index({{path}});

    if (search_json("mounted-probe") != "[]") return 3;
    if (::mount("kavo-test", folder.c_str(), "tmpfs", 0, nullptr) != 0) return 4;
    std::ofstream(folder / "mounted-probe.txt") << "1234567";
    const bool seen = answers_soon("mounted-probe", [](const std::string& json) {
        return json.find("\"size\":7,") != std::string::npos;
    });
    ::umount(folder.c_str());
    const bool gone =
        answers_soon("mounted-probe", [](const std::string& json) { return json == "[]"; });
    std::filesystem::remove(folder);
    return seen ? (gone ? 0 : 6) : 5;
}

TEST_F(DriveTableSearch, AMountBetweenTwoSearchesIsSeen) {
    if (!can_unshare_mounts()) GTEST_SKIP() << "no right to make a mount namespace";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(mount_and_unmount_between_searches()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kavo
