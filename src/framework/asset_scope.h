// Which local files the page may load through the asset scheme. A file is admitted when its
// canonical path (links and ".." resolved) lies below the root of one of the scope's globs and
// it is a regular file; a drive root admits only files on that drive's own filesystem.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace kavo::framework {

struct ScopeRoot {
    std::filesystem::path folder;
    std::optional<dev_t> device;  // set for drives: files must live on this filesystem
};

// Where the globs' prefixes lie: "$NAME/**" asks known_folder("NAME"), "C:/**" asks drive('C').
struct ScopeResolver {
    std::function<std::optional<std::filesystem::path>(std::string_view)> known_folder;
    std::function<std::optional<ScopeRoot>(char)> drive;
};

// The resolver of this machine: the user's known folders and the host's drive table.
ScopeResolver system_scope_resolver();

// An open, admitted file; the descriptor is closed with the object unless released.
class AssetFile {
public:
    AssetFile(int fd, std::filesystem::path path, off_t size);
    AssetFile(AssetFile&& other) noexcept;
    AssetFile& operator=(AssetFile&&) = delete;
    ~AssetFile();

    int release();
    const std::filesystem::path& path() const { return path_; }
    off_t size() const { return size_; }

private:
    int fd_;
    std::filesystem::path path_;
    off_t size_;
};

class AssetScope {
public:
    // Globs of the form "<prefix>/**"; others admit nothing.
    AssetScope(std::vector<std::string> globs, ScopeResolver resolver);

    // Opens the file at an absolute native path when the scope admits it.
    Result<AssetFile> open(const std::string& native_path) const;

private:
    std::vector<ScopeRoot> roots() const;

    std::vector<std::string> globs_;
    ScopeResolver resolver_;
};

}  // namespace kavo::framework
