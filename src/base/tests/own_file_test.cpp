#include "base/own_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

namespace kavo {
namespace {

namespace fs = std::filesystem;

const std::string kOld = R"({"main":{"x":1,"y":2,"width":900,"height":700,"maximized":false}})";
const std::string kNew = R"({"main":{"x":5,"y":6,"width":1000,"height":800,"maximized":true}})";

class OwnFileTest : public ::testing::Test {
public:
    void SetUp() override {
        char pattern[] = "/tmp/kavo-own-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder / "own.json";
    }
    void TearDown() override {
        if (!folder.empty()) fs::remove_all(folder);
    }

    void put(const fs::path& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string text_of(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    mode_t type_of(const fs::path& path) const {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
    }

    fs::path folder, file;
};

// A read that waited would hold start-up: each runs on a thread with a deadline; past it, a
// writer is opened so that a read stuck on a pipe ends.
Result<std::optional<std::string>> read_promptly(const fs::path& file, const fs::path& pipe) {
    std::packaged_task<Result<std::optional<std::string>>()> task(
        [&] { return read_own_file(file); });
    auto result = task.get_future();
    std::thread reader(std::move(task));
    const bool at_once = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!at_once && !pipe.empty()) {
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    reader.join();
    EXPECT_TRUE(at_once) << "the read waited";
    return result.get();
}

TEST_F(OwnFileTest, WhatALoadAndASaveDoWithEachKindOfFile) {
    struct Case {
        const char* name;
        // Makes `file` what the case is; answers the path whose kind must survive a refused save
        // (the pipe a read could block on, when there is one, goes to `pipe`).
        std::function<fs::path(OwnFileTest&, fs::path& pipe)> make;
        std::optional<std::string> loads;  // nullopt: the load fails with `load_error`
        const char* load_error;
        bool saves;
        mode_t mode_after = 0;  // of a saved file, when it must be this one
    };
    const auto fifo_at = [](const fs::path& path) {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    };
    const Case cases[] = {
        {"regular file",
         [](OwnFileTest& t, fs::path&) {
             t.put(t.file, kOld);
             return t.file;
         },
         kOld, nullptr, true},
        {"link to a regular file",
         [](OwnFileTest& t, fs::path&) {
             t.put(t.folder / "dotfile", kOld);
             fs::create_symlink("dotfile", t.file);
             return t.folder / "dotfile";
         },
         kOld, nullptr, true},
        {"link to a fifo",
         [&](OwnFileTest& t, fs::path& pipe) {
             pipe = t.folder / "pipe";
             fifo_at(pipe);
             fs::create_symlink("pipe", t.file);
             return pipe;
         },
         std::nullopt, "Not a regular file", false},
        {"fifo",
         [&](OwnFileTest& t, fs::path& pipe) {
             pipe = t.file;
             fifo_at(pipe);
             return pipe;
         },
         std::nullopt, "Not a regular file", false},
        {"folder",
         [](OwnFileTest& t, fs::path&) {
             fs::create_directory(t.file);
             return t.file;
         },
         std::nullopt, "Is a directory", false},
        {"link loop",
         [](OwnFileTest& t, fs::path&) {
             fs::create_symlink("other.json", t.file);
             fs::create_symlink("own.json", t.folder / "other.json");
             return t.file;
         },
         std::nullopt, "Too many levels of symbolic links", false},
        {"read-only file",
         [](OwnFileTest& t, fs::path&) {
             t.put(t.file, kOld);
             ::chmod(t.file.c_str(), 0444);
             return t.file;
         },
         kOld, nullptr, true, 0444},
        {"private file",
         [](OwnFileTest& t, fs::path&) {
             t.put(t.file, kOld);
             ::chmod(t.file.c_str(), 0600);
             return t.file;
         },
         kOld, nullptr, true, 0600},
        {"file of 200 MiB",
         [](OwnFileTest& t, fs::path&) {
             t.put(t.file, kOld);
             fs::resize_file(t.file, 200u << 20);  // sparse: cheap to make, slow to read
             return t.file;
         },
         std::nullopt, "Larger than 1 MiB", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        fs::path pipe;
        const fs::path kept = c.make(*this, pipe);
        const mode_t kind = type_of(kept);
        const std::vector<std::string> before = entries();

        const auto loaded = read_promptly(file, pipe);
        if (c.loads) {
            ASSERT_TRUE(loaded.ok()) << loaded.error();
            EXPECT_EQ(loaded.value(), c.loads);
        } else {
            ASSERT_FALSE(loaded.ok());
            EXPECT_EQ(loaded.error(), c.load_error);
        }

        const Result<> saved = write_own_file(file, kNew);
        EXPECT_EQ(entries(), before) << "no temporary file is left, no link is replaced";
        if (c.saves) {
            ASSERT_TRUE(saved.ok()) << saved.error();
            EXPECT_EQ(text_of(file), kNew);
            EXPECT_EQ(type_of(kept), mode_t{S_IFREG});
            EXPECT_EQ(type_of(file), kind == S_IFREG && kept != file ? S_IFLNK : S_IFREG);
            if (c.mode_after) {
                struct stat st {};
                ASSERT_EQ(::stat(file.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, c.mode_after);
            }
        } else {
            ASSERT_FALSE(saved.ok());
            EXPECT_EQ(saved.error(), "Cannot write " + file.string() + ": " + c.load_error);
            EXPECT_EQ(type_of(kept), kind) << "what is not the program's file stays as it was";
        }
    }
}

TEST_F(OwnFileTest, AMissingFileLoadsAsNoneAndASaveCreatesItWithTheUsualMode) {
    const mode_t old_mask = ::umask(022);
    const auto loaded = read_own_file(file);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_FALSE(loaded.value());
    EXPECT_FALSE(read_own_file(folder / "no-folder" / "own.json").value());

    ASSERT_TRUE(write_own_file(file, kNew).ok());
    ::umask(old_mask);
    EXPECT_EQ(text_of(file), kNew);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(entries(), std::vector<std::string>{"own.json"});
}

// A character device of the test's own (the numbers of the null-byte source), behind a link: a
// load must not read it, a save must not replace it.
TEST_F(OwnFileTest, ALinkToADeviceIsNeitherReadNorReplaced) {
    const fs::path device = folder / "zero";
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    fs::create_symlink(device, file);

    const auto loaded = read_promptly(file, {});
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), "Not a regular file");
    const Result<> saved = write_own_file(file, kNew);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Cannot write " + file.string() + ": Not a regular file");
    EXPECT_EQ(type_of(device), mode_t{S_IFCHR});
    EXPECT_EQ(entries(), (std::vector<std::string>{"own.json", "zero"}));
}

// A small filesystem of the test's own, in a mount namespace of its own so that nothing of it
// outlives the test, filled up to the last block.
class FullFilesystem {
public:
    explicit FullFilesystem(const fs::path& at) : at_(at) {
        fs::create_directory(at_);
        if (::unshare(CLONE_NEWNS) != 0) {
            reason_ = std::string("no mount namespace: ") + std::strerror(errno);
            return;
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
            reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~FullFilesystem() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    const std::string& reason() const { return reason_; }
    bool mounted() const { return mounted_; }
    // Writes a filler file until the filesystem has no block left.
    void fill() const {
        const int fd = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        while (::write(fd, "x", 1) > 0) {
        }
        ::close(fd);
    }

private:
    fs::path at_;
    std::string reason_;
    bool mounted_ = false;
};

TEST_F(OwnFileTest, ASaveOnAFullFilesystemFailsAndKeepsTheOldFile) {
    const fs::path small = folder / "small";
    const FullFilesystem disk(small);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const fs::path own = small / "own.json";
    put(own, kOld);
    disk.fill();

    const Result<> saved = write_own_file(own, kNew + std::string(8192, ' '));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Cannot write " + own.string() + ": No space left on device");
    EXPECT_EQ(text_of(own), kOld);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(small))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "own.json"}));
}

}  // namespace
}  // namespace kavo
