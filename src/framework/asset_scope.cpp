#include "framework/asset_scope.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "framework/known_folders.h"
#include "kavo_paths.h"

namespace kavo::framework {

namespace {

std::optional<std::string> canonical(const std::string& path) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

bool lies_below(const std::string& path, const std::string& root) {
    if (root == "/") return path.size() > 1 && path[0] == '/';
    return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

}  // namespace

ScopeResolver system_scope_resolver() {
    return {
        [](std::string_view name) { return known_folder(name); },
        [](char letter) -> std::optional<ScopeRoot> {
            std::optional<std::filesystem::path> folder =
                paths::to_native(std::string{letter, ':', '\\'});
            struct stat info {};
            if (!folder || ::stat(folder->c_str(), &info) != 0) return std::nullopt;
            return ScopeRoot{std::move(*folder), info.st_dev};
        },
    };
}

AssetFile::AssetFile(int fd, std::filesystem::path path, off_t size)
    : fd_(fd), path_(std::move(path)), size_(size) {}

AssetFile::AssetFile(AssetFile&& other) noexcept
    : fd_(other.release()), path_(std::move(other.path_)), size_(other.size_) {}

AssetFile::~AssetFile() {
    if (fd_ >= 0) ::close(fd_);
}

int AssetFile::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

AssetScope::AssetScope(std::vector<std::string> globs, ScopeResolver resolver)
    : globs_(std::move(globs)), resolver_(std::move(resolver)) {}

std::vector<ScopeRoot> AssetScope::roots() const {
    std::vector<ScopeRoot> roots;
    for (const auto& glob : globs_) {
        constexpr std::string_view any_depth = "/**";
        if (glob.size() <= any_depth.size() || !glob.ends_with(any_depth)) continue;
        std::string prefix = glob.substr(0, glob.size() - any_depth.size());
        std::optional<ScopeRoot> root;
        if (prefix[0] == '$') {
            if (auto folder = resolver_.known_folder(std::string_view(prefix).substr(1)))
                root = ScopeRoot{*folder, std::nullopt};
        } else if (prefix.size() == 2 && prefix[1] == ':' && prefix[0] >= 'A' && prefix[0] <= 'Z') {
            root = resolver_.drive(prefix[0]);
        }
        if (!root) continue;
        // The root is compared in canonical form too, so a root reached through a link works.
        if (auto folder = canonical(root->folder.string())) {
            root->folder = *folder;
            roots.push_back(std::move(*root));
        }
    }
    return roots;
}

Result<AssetFile> AssetScope::open(const std::string& native_path) const {
    const Failure outside{"The path is outside the asset scope"};
    if (native_path.empty() || native_path[0] != '/') return outside;
    auto path = canonical(native_path);
    if (!path) return outside;

    std::vector<ScopeRoot> matching;
    for (auto& root : roots()) {
        if (lies_below(*path, root.folder.string())) matching.push_back(std::move(root));
    }
    if (matching.empty()) return outside;

    // Non-blocking, so a FIFO that took the file's place cannot stall the open; the checks that
    // follow are made on the descriptor itself.
    int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return outside;
    AssetFile file(fd, *path, 0);
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return Failure{"The asset is not a regular file"};
    }
    bool admitted = false;
    for (const auto& root : matching) {
        if (!root.device || *root.device == info.st_dev) admitted = true;
    }
    if (!admitted) return outside;
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return AssetFile(file.release(), *path, info.st_size);
}

}  // namespace kavo::framework
