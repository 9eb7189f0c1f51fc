#include "trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include "host.h"

namespace kavo::os::host {
namespace {

struct Trash {
    std::string folder;
    std::string recorded;  // the item's Path in its .trashinfo, not yet escaped
};

std::string parent_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string home_data_folder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : "/";
    }
    return std::string(home) + "/.local/share";
}

// The device of the path, or of its nearest existing ancestor.
dev_t device_of_nearest(std::string path) {
    struct stat st {};
    while (::stat(path.c_str(), &st) != 0 && path != "/") path = parent_of(path);
    return st.st_dev;
}

// mkdir -p with mode 0700 for the folders it makes.
bool make_folders(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) || (errno = ENOTDIR, false);
    if (path != "/" && !make_folders(parent_of(path))) return false;
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The top directory of the filesystem that holds `folder`, a path free of links: the highest
// folder at or above it on the same device, its mount point.
std::string top_folder(const std::string& folder, dev_t device) {
    std::string top = folder;
    struct stat st {};
    while (top != "/") {
        const std::string up = parent_of(top);
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
        top = up;
    }
    return top;
}

// A folder of the user's own, not a link: $topdir/.Trash-$uid as the Trash specification wants.
bool usable_own_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return (errno = EACCES, false);
    return true;
}

// The trash for an item in `folder` (its parent, links resolved) on `device`, and the Path its
// .trashinfo records: absolute as written for the home trash, else relative to the top directory.
std::optional<Trash> trash_for(const std::string& path, const std::string& folder, dev_t device) {
    const std::string home = home_data_folder() + "/Trash";
    if (device_of_nearest(home) == device) return Trash{home, path};
    const std::string top = top_folder(folder, device);
    const std::string prefix = top == "/" ? "" : top;
    const std::string recorded = (folder == top ? "" : folder.substr(prefix.size() + 1) + "/") +
                                 path.substr(path.rfind('/') + 1);
    const std::string uid = std::to_string(::getuid());
    // An administrator's $topdir/.Trash: a real folder with the sticky bit.
    struct stat st {};
    const std::string shared = prefix + "/.Trash";
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0 &&
        usable_own_folder(shared + "/" + uid))
        return Trash{shared + "/" + uid, recorded};
    const std::string own = prefix + "/.Trash-" + uid;
    if (!usable_own_folder(own)) return std::nullopt;
    return Trash{own, recorded};
}

// The .trashinfo Path: bytes outside the URI's unreserved set and "/" as %XX.
std::string escaped_path(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') ||
                           std::string_view("-_.!~*'()/").find(c) != std::string_view::npos;
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

std::string deletion_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

uint32_t move_to_trash(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return error_from_errno(errno);
    // The item itself stays as it is (a link is trashed as the link); its folder is resolved, so
    // that the trash is found at the top of the filesystem that really holds the item.
    const std::unique_ptr<char, decltype(&std::free)> folder(
        ::realpath(parent_of(path).c_str(), nullptr), &std::free);
    if (!folder) return error_from_errno(errno);
    const std::optional<Trash> trash = trash_for(path, folder.get(), st.st_dev);
    if (!trash || !make_folders(trash->folder + "/files") || !make_folders(trash->folder + "/info"))
        return error_from_errno(errno);

    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string info = "[Trash Info]\nPath=" + escaped_path(trash->recorded) +
                             "\nDeletionDate=" + deletion_date() + "\n";

    // The .trashinfo, made exclusively, reserves the name in files/.
    for (unsigned attempt = 1; attempt < 10000; ++attempt) {
        const std::string entry = attempt == 1 ? name : name + "." + std::to_string(attempt);
        const std::string info_path = trash->folder + "/info/" + entry + ".trashinfo";
        const std::string target = trash->folder + "/files/" + entry;
        struct stat existing {};
        if (::lstat(target.c_str(), &existing) == 0) continue;
        const int fd = ::open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return error_from_errno(errno);
        const bool written = write_all(fd, info);
        const int err = errno;
        ::close(fd);
        if (written && ::rename(path.c_str(), target.c_str()) == 0) return 0;
        const uint32_t code = error_from_errno(written ? errno : err);
        ::unlink(info_path.c_str());
        return code;
    }
    return error_from_errno(EEXIST);
}

}  // namespace kavo::os::host
