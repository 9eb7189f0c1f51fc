// Directory search: find_first_file_ex / find_next_file / find_close over a host folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_info.h"
#include "host.h"
#include "mapping.h"

namespace kavo::os {
namespace {

struct FindHandle final : HandleObject {
    FindHandle(DIR* dir, dev_t device) : dir(dir), device(device) {}
    ~FindHandle() override { ::closedir(dir); }
    DIR* dir;
    dev_t device;  // of the listed folder: a folder of another filesystem is not entered
};

// The next entry other than "." and ".."; false with the Windows code set at the end or on a
// failure.
bool next_entry(FindHandle& search, FindData& out) {
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(search.dir);
        if (entry == nullptr)
            return host::fail(errno == 0 ? error::no_more_files : host::error_from_errno(errno));
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        host::EntryInfo info;
        // An entry removed since the listing is passed over.
        if (!host::read_entry(::dirfd(search.dir), name, name, info)) continue;
        out.attributes = info.attributes;
        // A mount point inside the folder is shown as a junction, like a mounted volume folder.
        if (S_ISDIR(info.mode) && info.device != search.device)
            out.attributes |= attr::reparse_point;
        out.creation_time = info.creation_time;
        out.last_write_time = info.last_write_time;
        out.file_size = info.file_size;
        out.name = host::from_host_name(name);
        return true;
    }
}

FindHandle* as_find(Handle handle) {
    return handle == nullptr || handle == invalid_handle() ? nullptr
                                                           : dynamic_cast<FindHandle*>(handle);
}

}  // namespace

Handle find_first_file_ex(const std::u16string& pattern, FindInfoLevel, FindData& out, uint32_t) {
    // Only "folder\*" is asked for: every entry of one folder.
    if (pattern.size() < 2 || pattern.back() != u'*' ||
        (pattern[pattern.size() - 2] != u'\\' && pattern[pattern.size() - 2] != u'/')) {
        set_last_error_code(error::invalid_parameter);
        return invalid_handle();
    }
    const auto folder =
        host::resolve_engine_path(std::u16string_view(pattern).substr(0, pattern.size() - 1));
    if (!folder) return invalid_handle();
    const int fd = host::open_long_path(folder->path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        set_last_error_code(err == ENOENT ? error::path_not_found : host::error_from_errno(err));
        return invalid_handle();
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        host::fail_errno();
        return invalid_handle();
    }
    auto* search = new FindHandle(dir, st.st_dev);
    if (!next_entry(*search, out)) {
        // An empty folder has no match.
        const uint32_t code = get_last_error();
        delete search;
        set_last_error_code(code == error::no_more_files ? error::file_not_found : code);
        return invalid_handle();
    }
    return search;
}

bool find_next_file(Handle search, FindData& out) {
    FindHandle* handle = as_find(search);
    if (handle == nullptr) return host::fail(error::invalid_handle);
    return next_entry(*handle, out);
}

bool find_close(Handle search) {
    FindHandle* handle = as_find(search);
    if (handle == nullptr) return host::fail(error::invalid_handle);
    delete handle;
    return true;
}

}  // namespace kavo::os
