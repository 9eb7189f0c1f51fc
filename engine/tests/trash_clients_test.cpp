// Items recycled through the engine's delete are seen and restored by the desktop's own Trash
// clients, trash-cli (trash-list, trash-restore) and gio over gvfs: on the home trash's
// filesystem, and on a second filesystem reached through a link in the path or as a drive's
// folder. Linux only: the clients and the mounts are Linux programs.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "include/kavo_engine.h"

namespace kavo {
namespace {

namespace fs = std::filesystem;

struct Ran {
    bool ended = false;  // within the deadline
    int status = -1;     // the exit status; -1 for a signal
    std::string out, err;
};

// Runs argv (found on PATH) with `input` on its standard input, in a process group of its own
// that is killed when it outlives the deadline.
Ran run(const std::vector<std::string>& argv, const std::string& input = "") {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    ::setpgid(child, child);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    (void)!::write(in[1], input.data(), input.size());  // a line: the pipe holds it
    ::close(in[1]);

    Ran ran;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&ran.out, &ran.err};
    int open = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        if (::poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    if (open > 0) ::kill(-child, SIGKILL);
    for (const pollfd& fd : fds)
        if (fd.fd >= 0) ::close(fd.fd);
    int status = 0;
    ::waitpid(child, &status, 0);
    ran.ended = open == 0;
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const char* const kMakeImage = "truncate -s 8M \"$1\" && mkfs.ext2 -q -F \"$1\"";

// Whether an ext2 image can be loop-mounted here (root, loop devices): tried in a mount namespace
// of its own, which takes the mount with it.
bool can_loop_mount() {
    char folder[] = "/tmp/kavo-loop-probe.XXXXXX";
    if (::mkdtemp(folder) == nullptr) return false;
    const std::string image = std::string(folder) + "/image", point = std::string(folder) + "/mnt";
    const Ran ran =
        run({"unshare", "--mount", "sh", "-c",
             std::string(kMakeImage) + " && mkdir \"$2\" && mount -o loop \"$1\" \"$2\"", "sh",
             image, point});
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return ran.ended && ran.status == 0;
}

// A loop-mounted ext2 image at `point`, unmounted when it goes.
class MountedImage {
public:
    MountedImage(const fs::path& image, const fs::path& point) : point_(point) {
        fs::create_directories(point);
        const Ran made = run({"sh", "-c", kMakeImage, "sh", image.string()});
        const Ran mounted = run({"mount", "-o", "loop", image.string(), point.string()});
        mounted_ = made.status == 0 && mounted.status == 0;
        if (!mounted_) std::cerr << "mount failed: " << made.err << mounted.err;
    }
    ~MountedImage() {
        // gvfs may still hold the trash open for a moment: then detach it lazily.
        if (mounted_ && run({"umount", point_.string()}).status != 0)
            run({"umount", "-l", point_.string()});
    }
    MountedImage(const MountedImage&) = delete;
    MountedImage& operator=(const MountedImage&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path point_;
    bool mounted_ = false;
};

// A path as gio prints a byte-string attribute: "\\xNN" for each byte outside printable ASCII,
// a backslash doubled.
std::string as_gio_prints(const std::string& path) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : path) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 32 || c > 126) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

struct Item {
    const char* name;
    std::string engine_path;  // what the page hands to the delete
    fs::path written;         // the item's path on the host as the drive reaches it
    fs::path listed;          // its location as the clients tell it
    std::string link_target;  // the item is this link; "" for a file
};

// Prints what failed and answers false.
bool fail(const Item& item, const std::string& what, const std::string& detail = "") {
    std::cerr << item.name << ": " << what << (detail.empty() ? "" : "\n") << detail << "\n";
    return false;
}

// Bytes of its own for each item, a NUL and a byte that is no UTF-8 among them.
std::string content_of(const Item& item) {
    return std::string(item.name) + std::string("\n\xff\0 end", 7);
}

bool put_in_place(const Item& item) {
    if (item.link_target.empty()) {
        write_bytes(item.written, content_of(item));
    } else {
        std::error_code error;
        fs::create_symlink(item.link_target, item.written, error);
        if (error) return fail(item, "cannot make the link", error.message());
    }
    return true;
}

bool back_in_place(const Item& item) {
    std::error_code error;
    if (!item.link_target.empty()) {
        if (!fs::is_symlink(item.written) ||
            fs::read_symlink(item.written, error) != item.link_target)
            return fail(item, "not restored as the same link");
        return true;
    }
    if (!fs::is_regular_file(fs::symlink_status(item.written, error)))
        return fail(item, "not restored");
    if (read_bytes(item.written) != content_of(item)) return fail(item, "restored other bytes");
    return true;
}

// Every item recycled, listed by both clients at its place and restored: 0; otherwise what
// failed is on standard error.
int recycle_list_and_restore(const fs::path& root) {
    const MountedImage other(root / "image", root / "mnt");
    if (!other.mounted()) return 3;
    const fs::path drive = root / "drive", mnt = root / "mnt";
    fs::create_directories(drive / "dir");
    fs::create_directories(mnt / "sub");
    fs::create_directories(mnt / "linked");
    fs::create_symlink(mnt / "sub", drive / "Data");          // ~/Data -> /data/sub
    fs::create_symlink("mnt/linked", root / "linked drive");  // a drive's folder, relative
    fs::create_directories(root / "data");
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    const std::string drives = "T=" + drive.string() + ";L=" + (root / "linked drive").string();
    ::setenv("KAVO_DRIVES", drives.c_str(), 1);

    const std::vector<Item> items = {
        {"directly", "T:\\dir\\a b%#.txt", drive / "dir/a b%#.txt", drive / "dir/a b%#.txt", ""},
        {"through a link onto another filesystem", "T:\\Data\\שלום x%.txt",
         drive / "Data/שלום x%.txt", mnt / "sub/שלום x%.txt", ""},
        {"from a drive whose folder is a link", "L:\\z.txt", root / "linked drive/z.txt",
         mnt / "linked/z.txt", ""},
        {"a link itself, onto another filesystem", "T:\\shortcut", drive / "shortcut",
         drive / "shortcut", (mnt / "sub").string()},
    };
    bool ok = true;
    for (const Item& item : items) {
        if (!put_in_place(item)) return 4;
        if (!kavo_delete_path(item.engine_path.c_str(), true))
            ok = fail(item, "not recycled", kavo_last_error());
        else if (fs::exists(fs::symlink_status(item.written)))
            ok = fail(item, "still in place");
    }
    const Ran trash_list = run({"trash-list"});
    const Ran gio_list = run({"dbus-run-session", "--", "gio", "trash", "--list"});
    for (const Item& item : items) {
        if (trash_list.out.find(" " + item.listed.string() + "\n") == std::string::npos)
            ok = fail(item, "not listed by trash-list", trash_list.out + trash_list.err);
        if (gio_list.out.find("\t" + as_gio_prints(item.listed.string()) + "\n") ==
            std::string::npos)
            ok = fail(item, "not listed by gio trash --list", gio_list.out + gio_list.err);
        // trash-restore offers the items trashed from under the path given and asks for one.
        const Ran restore = run({"trash-restore", item.listed.string()}, "0\n");
        if (!restore.ended || restore.status != 0)
            ok = fail(item, "trash-restore failed", restore.out + restore.err);
        else
            ok = back_in_place(item) && ok;
    }
    return ok ? 0 : 1;
}

// The scenario in a private mount namespace, which takes the mount with it whatever happens.
int in_private_mounts() {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::cerr << "no private mount namespace\n";
        return 2;
    }
    char made[] = "/tmp/kavo-trash-clients.XXXXXX";
    if (::mkdtemp(made) == nullptr) return 2;
    const int result = recycle_list_and_restore(made);
    std::error_code ignored;
    fs::remove_all(made, ignored);
    return result;
}

TEST(TrashClients, SeeAndRestoreEachRecycledItemWhereItWas) {
    if (!can_loop_mount())
        GTEST_SKIP() << "an ext2 image cannot be loop-mounted here (needs root and loop devices)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(in_private_mounts()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kavo
#endif
