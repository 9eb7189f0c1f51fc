/*
 * Checks AssetScope on a temporary tree. The tree has a home root, a drive C: root, an outside
 * folder, links leading in and out of home, a link into /proc and a FIFO. Each test builds a scope
 * from a fixed list of globs, using a resolver that knows only $HOME and drives C: and D:. It then
 * checks which paths open and what bytes the returned descriptor reads.
 */
#include "framework/asset_scope.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kavo::framework {
namespace {

namespace fs = std::filesystem;

// The device number goes into each ScopeRoot. The EXPECT reports the path if stat fails.
dev_t device_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_dev;
}

// home/ (the $HOME root), drive/ (drive C:), outside/ (in no root); "/" serves as drive D:
// where a test asks for it.
class AssetScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in the buffer in place, so the buffer then holds the created
        // folder's name.
        char pattern[] = "/tmp/kavo-asset-scope-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (auto dir : {"home/sub", "home/dir", "drive", "outside"})
            fs::create_directories(root / dir);
        write(root / "home/a.png", "png bytes");
        write(root / "home/sub/b.txt", "bee");
        write(root / "drive/x.txt", "on the drive");
        write(root / "outside/secret.txt", "secret");
        // link_out and dir_out lead out of home, link_in stays inside it, and proc_link points
        // onto another filesystem.
        fs::create_symlink("../outside/secret.txt", root / "home/link_out");
        fs::create_symlink("../outside", root / "home/dir_out");
        fs::create_symlink("sub/b.txt", root / "home/link_in");
        fs::create_symlink("/proc/self/environ", root / "home/proc_link");
        ASSERT_EQ(mkfifo((root / "home/fifo").c_str(), 0600), 0);
        // An absolute link to home, used in one test as the root itself.
        fs::create_symlink(root / "home", root / "home_link");
    }
    void TearDown() override { fs::remove_all(root); }

    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path) << text;
    }

    AssetScope scope(fs::path home, bool root_drive = false) const {
        ScopeResolver resolver{
            [home](std::string_view name) -> std::optional<fs::path> {
                if (name == "HOME") return home;
                return std::nullopt;
            },
            [this](char letter) -> std::optional<ScopeRoot> {
                if (letter == 'C') return ScopeRoot{root / "drive", device_of(root / "drive")};
                if (letter == 'D') return ScopeRoot{"/", device_of("/")};
                return std::nullopt;
            },
        };
        std::vector<std::string> globs = {"$HOME/**", "$DOCUMENT/**", "C:/**", "$HOME/*.png"};
        if (root_drive) globs.push_back("D:/**");
        return AssetScope(globs, resolver);
    }

    fs::path root;
};

TEST_F(AssetScopeTest, AdmitsRegularFilesBelowARootAndRefusesEverythingElse) {
    struct Case {
        std::string path;
        const char* content;  // null: refused
    } cases[] = {
        {"home/a.png", "png bytes"},
        {"home/sub/../a.png", "png bytes"},
        {"home/sub/b.txt", "bee"},
        {"home/link_in", "bee"},
        {"drive/x.txt", "on the drive"},
        {"home/../outside/secret.txt", nullptr},
        {"home/link_out", nullptr},
        {"home/dir_out/secret.txt", nullptr},
        {"home/proc_link", nullptr},
        {"home/fifo", nullptr},
        {"home/dir", nullptr},
        {"home/missing.txt", nullptr},
        {"home", nullptr},
        {"outside/secret.txt", nullptr},
    };
    const AssetScope scope = this->scope(root / "home");
    for (const auto& c : cases) {
        auto opened = scope.open((root / c.path).string());
        // Success must match exactly the cases that have expected content.
        ASSERT_EQ(opened.ok(), c.content != nullptr) << c.path;
        if (!c.content) continue;
        // release gives the descriptor to the test, which must close it.
        int fd = opened.value().release();
        char buffer[64] = {};
        // Reads at most 63 bytes, enough for the longest expected content. A failed read compares
        // as empty.
        ssize_t got = read(fd, buffer, sizeof buffer - 1);
        close(fd);
        EXPECT_EQ(std::string(buffer, got > 0 ? size_t(got) : 0), c.content) << c.path;
    }
}

TEST_F(AssetScopeTest, RefusesRelativePathsAndOtherFilesystemsUnderADriveRoot) {
    const AssetScope scope = this->scope(root / "home", true);
    // Even with "/" in scope as drive D:, files under /proc and /sys are refused, as is a relative
    // or empty path.
    for (const char* path : {"relative/a.png", "", "/proc/self/environ", "/proc/self/status",
                             "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        EXPECT_FALSE(scope.open(path).ok()) << path;
    }
}

TEST_F(AssetScopeTest, ARootReachedThroughALinkAdmitsTheFilesBelowIt) {
    const AssetScope scope = this->scope(root / "home_link");
    // A path through the real folder and a path through the link are both admitted. A link leading
    // out is still refused.
    EXPECT_TRUE(scope.open((root / "home/a.png").string()).ok());
    EXPECT_TRUE(scope.open((root / "home_link/sub/b.txt").string()).ok());
    EXPECT_FALSE(scope.open((root / "home_link/link_out").string()).ok());
}

TEST_F(AssetScopeTest, AFifoIsRefusedWithoutBlocking) {
    // Opening a FIFO for reading with no writer would normally block, so this call returning at
    // all is part of the check, along with the error text.
    auto opened = scope(root / "home").open((root / "home/fifo").string());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), "The asset is not a regular file");
}

}  // namespace
}  // namespace kavo::framework
