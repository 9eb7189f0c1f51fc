// Files and folders: create_file, their information, attributes, reads and seeks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "file_info.h"
#include "host.h"
#include "mapping.h"
#include "volume.h"

namespace kavo::os {
namespace {

struct FileHandle final : HandleObject {
    FileHandle(int fd, std::string name, off_t size) : fd(fd), name(std::move(name)), size(size) {}
    ~FileHandle() override { ::close(fd); }
    int fd;
    std::string name;  // the last path component, for the hidden attribute
    off_t size;        // the size the open saw, -1 when not a regular file
    off_t position = 0;
};

std::string last_component(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

FileHandle* as_file(Handle handle) {
    return handle == nullptr || handle == invalid_handle() ? nullptr
                                                           : dynamic_cast<FileHandle*>(handle);
}

// A read that would wait, on a filesystem that honours O_NONBLOCK for files: it waits from now on.
bool clear_nonblocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0 &&
           ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

Handle fail_open(uint32_t code) {
    set_last_error_code(code);
    return invalid_handle();
}

}  // namespace

Handle create_file(const std::u16string& path, uint32_t access, uint32_t, uint32_t disposition,
                   uint32_t flags) {
    if (host::is_volume_path(path)) return host::open_volume(path);
    if (disposition != disposition::open_existing) return fail_open(error::not_supported);
    const auto resolved = host::resolve_engine_path(path);
    if (!resolved) return invalid_handle();
    const char* host_path = resolved->path.c_str();
    const bool reads = (access & access::generic_read) != 0;
    const bool folders = (flags & flag::backup_semantics) != 0;

    // Only a regular file is ever read. The open descriptor's type decides (no path lookup
    // before it, which a swap could outrun anyway): O_NONBLOCK keeps a FIFO from waiting for a
    // writer and O_NOCTTY a terminal from becoming the process's; a socket cannot be opened.
    const auto allowed = [&](mode_t mode) {
        if (S_ISDIR(mode)) return folders;
        return S_ISREG(mode) || !reads;
    };
    const int open_flags = (reads ? O_RDONLY | O_NONBLOCK | O_NOCTTY : O_PATH) | O_CLOEXEC;
    const int fd = ::open(host_path, open_flags);
    if (fd < 0)
        return fail_open(errno == ENXIO ? error::access_denied : host::error_from_errno(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !allowed(st.st_mode)) {
        ::close(fd);
        return fail_open(error::access_denied);
    }
    // O_NONBLOCK stays: regular files ignore it, and a read that is refused for it clears it.
    return new FileHandle(fd, resolved->is_root ? std::string() : last_component(resolved->path),
                          S_ISREG(st.st_mode) ? st.st_size : -1);
}

bool get_file_information_by_handle(Handle file, FileInformation& out) {
    FileHandle* handle = as_file(file);
    if (handle == nullptr) return host::fail(error::invalid_handle);
    host::EntryInfo info;
    if (!host::read_entry(handle->fd, "", handle->name, info)) return host::fail_errno();
    out.attributes = info.attributes;
    out.creation_time = info.creation_time;
    out.last_write_time = info.last_write_time;
    out.volume_serial = static_cast<uint32_t>(info.device ^ (info.device >> 32));
    out.file_size = info.file_size;
    out.file_index_high = static_cast<uint32_t>(info.inode >> 32);
    out.file_index_low = static_cast<uint32_t>(info.inode);
    return true;
}

uint32_t get_file_attributes(const std::u16string& path) {
    FileAttributeData data;
    return get_file_attributes_ex(path, data) ? data.attributes : attr::invalid;
}

bool get_file_attributes_ex(const std::u16string& path, FileAttributeData& out) {
    const auto resolved = host::resolve_engine_path(path);
    if (!resolved) return false;
    host::EntryInfo info;
    // A drive's own folder is read through a link to it, like a volume root.
    const std::string target = resolved->is_root ? resolved->path + "/." : resolved->path;
    if (!host::read_entry(AT_FDCWD, target.c_str(),
                          resolved->is_root ? "" : last_component(resolved->path), info))
        return host::fail_errno();
    out.attributes = info.attributes;
    out.creation_time = info.creation_time;
    out.last_access_time = info.last_access_time;
    out.last_write_time = info.last_write_time;
    out.file_size = info.file_size;
    return true;
}

bool read_file(Handle file, void* buffer, uint32_t bytes_to_read, uint32_t* bytes_read) {
    FileHandle* handle = as_file(file);
    if (bytes_read != nullptr) *bytes_read = 0;
    if (handle == nullptr) return host::fail(error::invalid_handle);
    // A read answers the whole request unless the end of the file comes first. A short read
    // that ends where the open saw the file end is taken for the end, without a read to confirm.
    uint32_t total = 0;
    while (total < bytes_to_read) {
        const ssize_t n =
            ::read(handle->fd, static_cast<char*>(buffer) + total, bytes_to_read - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && clear_nonblocking(handle->fd)) continue;
        if (n < 0) {
            if (bytes_read != nullptr) *bytes_read = total;
            return host::fail_errno();
        }
        if (n == 0) break;
        total += static_cast<uint32_t>(n);
        handle->position += n;
        if (handle->position == handle->size) break;
    }
    if (bytes_read != nullptr) *bytes_read = total;
    return true;
}

bool set_file_pointer_ex(Handle file, int64_t distance, int64_t* new_position, uint32_t method) {
    FileHandle* handle = as_file(file);
    if (handle == nullptr) return host::fail(error::invalid_handle);
    const int whence = method == seek::begin     ? SEEK_SET
                       : method == seek::current ? SEEK_CUR
                       : method == seek::end     ? SEEK_END
                                                 : -1;
    if (whence < 0) return host::fail(error::invalid_parameter);
    const off_t position = ::lseek(handle->fd, static_cast<off_t>(distance), whence);
    if (position < 0) return host::fail_errno();
    handle->position = position;
    if (new_position != nullptr) *new_position = position;
    return true;
}

}  // namespace kavo::os
