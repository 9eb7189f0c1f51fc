#include "commands/previews.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "base/base64.h"
#include "base/page_paths.h"
#include "base/text.h"

namespace kavo::commands {

namespace {

constexpr uint64_t kImageCap = 12582912;    // 12 MiB
constexpr uint64_t kDocumentCap = 8388608;  // 8 MiB
constexpr uint64_t kVideoCap = 20971520;    // 20 MiB

constexpr std::array<std::pair<std::string_view, PreviewType>, 15> kTypes = {{
    {"png", {"image/png", kImageCap}},
    {"jpg", {"image/jpeg", kImageCap}},
    {"jpeg", {"image/jpeg", kImageCap}},
    {"gif", {"image/gif", kImageCap}},
    {"webp", {"image/webp", kImageCap}},
    {"bmp", {"image/bmp", kImageCap}},
    {"ico", {"image/x-icon", kImageCap}},
    {"pdf", {"application/pdf", kDocumentCap}},
    {"mp4", {"video/mp4", kVideoCap}},
    {"webm", {"video/webm", kVideoCap}},
    {"mov", {"video/quicktime", kVideoCap}},
    {"m4v", {"video/x-m4v", kVideoCap}},
    {"avi", {"video/x-msvideo", kVideoCap}},
    {"mkv", {"video/x-matroska", kVideoCap}},
    {"wmv", {"video/x-ms-wmv", kVideoCap}},
}};

std::string too_large(uint64_t size) {
    return "Preview skipped: file too large (" + std::to_string(size) + " bytes).";
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// At most cap + 1 bytes, so that a file that grew since its size was read still cannot pass.
Result<std::string> read_capped(const std::filesystem::path& file, uint64_t expected,
                                uint64_t cap) {
    // Non-blocking, so an item swapped for a pipe since the checks cannot hold the call.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return Failure{"Preview read failed: " + errno_text(errno)};
    const size_t limit = static_cast<size_t>(cap) + 1;
    std::string bytes(static_cast<size_t>(std::min(expected, cap)) + 1, '\0');
    size_t filled = 0;
    while (filled < limit) {
        if (filled == bytes.size()) bytes.resize(std::min(limit, bytes.size() * 2));
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Failure{"Preview read failed: " + errno_text(errno)};
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    if (filled > cap) {
        struct stat st {};
        const uint64_t size = fstat(fd.get(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
        return Failure{too_large(size > cap ? size : filled)};
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::optional<PreviewType> preview_type(std::string_view extension) {
    std::string lower(extension);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const auto& [key, type] : kTypes) {
        if (key == lower) return type;
    }
    return std::nullopt;
}

std::optional<PreviewType> preview_type_of_file(std::string_view path) {
    const std::string_view name = file_name_of(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return preview_type(name.substr(dot + 1));
}

Result<std::string> load_preview_data_url(const std::string& path) {
    const std::optional<struct stat> item = metadata_of(path);
    if (!item) return Failure{"Preview target does not exist."};
    if (!S_ISREG(item->st_mode)) return Failure{"Preview target is not a file."};
    const std::optional<PreviewType> type = preview_type_of_file(path);
    if (!type) return Failure{"Preview not supported for this file type."};
    const std::filesystem::path native = *paths::to_native(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) {
        return Failure{"Preview metadata read failed: " + errno_text(errno)};
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > type->cap) return Failure{too_large(size)};
    Result<std::string> bytes = read_capped(native, size, type->cap);
    if (!bytes) return Failure{bytes.error()};
    std::string url = "data:" + std::string(type->mime) + ";base64,";
    base64_append(url, bytes.value());
    return url;
}

}  // namespace kavo::commands
