/*
 * Reads host file metadata and reports it in the Windows form. open_long_path opens a path longer
 * than PATH_MAX by walking it in slash-bounded parts, each opened relative to the previous
 * folder's descriptor. read_entry fills an EntryInfo from statx, converting times with
 * filetime_from_unix and building attributes from the mode and name.
 */
#include "file_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "../os.h"

namespace kavo::os::host {

int open_long_path(const std::string& path, int flags) {
    if (path.size() < PATH_MAX) return ::open(path.c_str(), flags);
    constexpr int kFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    int fd = AT_FDCWD;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.size();
        if (end - start >= PATH_MAX) {
            // The part ends at the last slash within PATH_MAX-1 bytes of start, so each piece
            // passed to openat stays under PATH_MAX.
            end = path.rfind('/', start + PATH_MAX - 1);
            if (end == std::string::npos || end <= start) {
                if (fd != AT_FDCWD) ::close(fd);
                errno = ENAMETOOLONG;
                return -1;
            }
        }
        const bool last = end == path.size();
        const int next =
            ::openat(fd, path.substr(start, end - start).c_str(), last ? flags : kFolder);
        // Saved before close, which may overwrite errno.
        const int err = errno;
        if (fd != AT_FDCWD) ::close(fd);
        if (next < 0) {
            errno = err;
            return -1;
        }
        fd = next;
        start = end + 1;
    }
    return fd;
}

uint64_t filetime_from_unix(int64_t seconds, uint32_t nanoseconds) {
    constexpr int64_t kSecondsFrom1601 = 11644473600;
    if (seconds < -kSecondsFrom1601) return 0;
    // Unix time 0 gives 11644473600 × 10^7 = 116444736000000000 hundred-nanosecond ticks.
    return static_cast<uint64_t>(seconds + kSecondsFrom1601) * 10000000u + nanoseconds / 100;
}

bool read_entry(int dirfd, const char* path, std::string_view name, EntryInfo& out) {
    struct statx st {};
    // An empty path reads dirfd itself.
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*path == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(dirfd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return false;
    const auto filetime = [](const statx_timestamp& t) {
        return filetime_from_unix(t.tv_sec, t.tv_nsec);
    };
    out = EntryInfo{};
    out.mode = st.stx_mode;
    out.inode = st.stx_ino;
    out.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    // Falls back to change time where the filesystem keeps no birth time.
    out.creation_time = filetime((st.stx_mask & STATX_BTIME) != 0 ? st.stx_btime : st.stx_ctime);
    out.last_access_time = filetime(st.stx_atime);
    out.last_write_time = filetime(st.stx_mtime);

    uint32_t attributes = 0;
    if (S_ISDIR(st.stx_mode)) {
        attributes |= attr::directory;
    } else if (S_ISLNK(st.stx_mode)) {
        attributes |= attr::reparse_point;
        struct stat target {};
        // Without AT_SYMLINK_NOFOLLOW this follows the link, so a broken link stays only a reparse
        // point.
        if (::fstatat(dirfd, path, &target, AT_NO_AUTOMOUNT) == 0 && S_ISDIR(target.st_mode))
            attributes |= attr::directory;
    } else {
        out.file_size = st.stx_size;
        // Read-only only when no one has a write bit.
        if ((st.stx_mode & 0222) == 0) attributes |= attr::readonly;
    }
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= attr::hidden;
    out.attributes = attributes == 0 ? attr::normal : attributes;
    return true;
}

}  // namespace kavo::os::host
