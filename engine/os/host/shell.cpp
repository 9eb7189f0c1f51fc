// The shell's delete: permanent removal, or with the undo flag a move to the Trash. An item
// that cannot go to the Trash is left in place: a recycle never becomes a permanent delete.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host.h"
#include "mapping.h"
#include "trash.h"

namespace kavo::os {
namespace {

// Removes dirfd/name and, for a folder, everything in it; a filesystem mounted inside is not
// entered (its mount point stays, busy). Answers 0 or an errno value.
int remove_entry(int dirfd, const char* name, dev_t device) {
    struct stat st {};
    if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(dirfd, name, 0) == 0 ? 0 : errno;
    if (st.st_dev != device) return EBUSY;
    const int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    int result = 0;
    while (result == 0) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            result = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        result = remove_entry(fd, entry->d_name, device);
    }
    ::closedir(dir);
    if (result != 0) return result;
    return ::unlinkat(dirfd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

uint32_t remove_permanently(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    const int parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd < 0) return host::error_from_errno(errno);
    struct stat st {};
    int err = ::fstat(parent_fd, &st) == 0 ? 0 : errno;
    if (err == 0) err = remove_entry(parent_fd, path.c_str() + slash + 1, st.st_dev);
    ::close(parent_fd);
    return err == 0 ? 0 : host::error_from_errno(err);
}

}  // namespace

int sh_file_operation(ShFileOperation& op) {
    op.any_operations_aborted = false;
    if (op.func != fo::func_delete) return static_cast<int>(error::invalid_parameter);
    const auto resolved = host::resolve_engine_path(op.from);
    if (!resolved) return static_cast<int>(error::path_not_found);
    // A drive's own folder is no item to delete.
    if (resolved->is_root) return static_cast<int>(error::access_denied);
    const uint32_t code = (op.flags & fo::allowundo) != 0 ? host::move_to_trash(resolved->path)
                                                          : remove_permanently(resolved->path);
    return static_cast<int>(code);
}

}  // namespace kavo::os
