#include "base/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/text.h"

namespace kavo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotRegular = "Not a regular file";

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes it now, answering the close's errno (0 when it succeeded).
    int close() {
        const int err = ::close(fd_) == 0 ? 0 : errno;
        fd_ = -1;
        return err;
    }

private:
    int fd_;
};

Failure failure(int err) { return Failure{errno_text(err)}; }

Failure write_failure(const fs::path& file, const std::string& reason) {
    return Failure{"Cannot write " + file.string() + ": " + reason};
}

// The path at the end of file's chain of links, with what lstat found there (nullopt when
// nothing is there yet: a link that points nowhere gives the path it points to).
struct LinkEnd {
    fs::path path;
    std::optional<struct stat> found;
};

Result<LinkEnd> end_of_links(fs::path file) {
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0) {
            if (errno == ENOENT) return LinkEnd{file, std::nullopt};
            return failure(errno);
        }
        if (!S_ISLNK(st.st_mode)) return LinkEnd{file, st};
        std::error_code error;
        const fs::path target = fs::read_symlink(file, error);
        if (error) return Failure{error.message()};
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return failure(ELOOP);
}

// 0, or the errno of the write that failed; a short write goes on where it stopped.
int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

}  // namespace

Result<std::optional<std::string>> read_own_file(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>{};
        return failure(errno);
    }
    if (S_ISDIR(st.st_mode)) return failure(EISDIR);
    if (!S_ISREG(st.st_mode)) return Failure{kNotRegular};
    // Non-blocking and checked again: the file may have been swapped since.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return failure(errno);
    if (::fstat(fd.get(), &st) != 0) return failure(errno);
    if (!S_ISREG(st.st_mode)) return Failure{kNotRegular};
    const Failure too_large{"Larger than " + std::to_string(kOwnFileMaxBytes >> 20) + " MiB"};
    if (static_cast<uintmax_t>(st.st_size) > kOwnFileMaxBytes) return too_large;
    std::string bytes;
    char buffer[16384];
    // One byte past the limit tells a file that grew since its fstat.
    while (bytes.size() <= kOwnFileMaxBytes) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failure(errno);
        if (got == 0) return std::optional<std::string>{std::move(bytes)};
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return too_large;
}

Result<> write_own_file(const fs::path& file, std::string_view bytes) {
    const Result<LinkEnd> found = end_of_links(file);
    if (!found) return write_failure(file, found.error());
    const fs::path& target = found.value().path;
    const std::optional<struct stat>& old = found.value().found;
    if (old && S_ISDIR(old->st_mode)) return write_failure(file, errno_text(EISDIR));
    if (old && !S_ISREG(old->st_mode)) return write_failure(file, kNotRegular);

    fs::path temporary = target;
    temporary += ".tmp";
    // A temporary file left by a crash, or anything else by that name, goes first: the new one
    // is made exclusively, never through a link.
    ::unlink(temporary.c_str());
    Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) return write_failure(file, errno_text(errno));
    int err = write_all(fd.get(), bytes);
    if (err == 0 && old && ::fchmod(fd.get(), old->st_mode & 07777) != 0) err = errno;
    if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
    const int closed = fd.close();
    if (err == 0) err = closed;
    if (err == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temporary.c_str());
        return write_failure(file, errno_text(err));
    }
    // The rename itself reaches the disk with its folder; a folder that cannot be synced leaves
    // the new file in place all the same, so that is no failure of the write.
    const Descriptor folder(
        ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
    return {};
}

}  // namespace kavo
