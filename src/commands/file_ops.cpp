#include "commands/file_ops.h"

#include <fcntl.h>
#include <stdio.h>

#include <array>
#include <cerrno>
#include <optional>

#include "base/page_paths.h"
#include "base/text.h"

namespace kavo::commands {

namespace {

bool exists(const std::string& path) { return metadata_of(path).has_value(); }

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// A link the desktop may open: anything else could start a program or reach a local file.
bool is_openable_link(const std::string& url) {
    static constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "mailto", "tel"};
    if (url.find('\0') != std::string::npos) return false;
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    const std::string scheme = ascii_lower(std::string_view(url).substr(0, colon));
    for (std::string_view allowed : kSchemes) {
        if (scheme == allowed) return true;
    }
    return false;
}

}  // namespace

Result<std::string> rename_path(const std::string& path, const std::string& new_name) {
    if (!exists(path)) return Failure{"File does not exist on disk."};
    const std::string name = trim_white_space(new_name);
    if (name.empty()) return Failure{"Name cannot be empty."};
    if (name.find_first_of("\\/") != std::string::npos) {
        return Failure{"Name must not include path separators."};
    }
    const std::optional<std::string> parent = parent_of(path);
    if (!parent) return Failure{"Failed to resolve the parent directory."};
    const std::string target = join_page_path(*parent, name);
    if (same_components(target, path)) return path;
    if (exists(target)) return Failure{"An item with that name already exists."};
    const std::optional<std::filesystem::path> from = paths::to_native(path);
    const std::optional<std::filesystem::path> to = paths::to_native(target);
    if (!from) return Failure{"File does not exist on disk."};
    if (!to) return Failure{"Failed to rename item: " + errno_text(EINVAL)};
    // RENAME_NOREPLACE: an item created since the check above is not replaced.
    if (renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE) != 0) {
        const int err = errno;
        if (err == EEXIST) return Failure{"An item with that name already exists."};
        return Failure{"Failed to rename item: " + errno_text(err)};
    }
    return paths::to_engine(*to).value_or(target);
}

Result<void> open_file(ShellOps& shell, const std::string& path) {
    if (!exists(path)) return Failure{"File does not exist on disk."};
    Result<void> opened = shell.open(paths::to_native(path)->string());
    if (!opened) return Failure{"Failed to open file: " + opened.error()};
    return {};
}

Result<void> reveal_in_folder(ShellOps& shell, const std::string& path) {
    if (!exists(path)) return Failure{"File does not exist on disk."};
    Result<void> shown = shell.reveal(*paths::to_native(path));
    if (!shown) return Failure{"Failed to reveal file in folder: " + shown.error()};
    return {};
}

Result<void> open_path_in_console(ShellOps& shell, const std::string& path) {
    const std::optional<struct stat> item = metadata_of(path);
    if (!item) return Failure{"Path does not exist on disk."};
    std::string folder = path;
    if (!S_ISDIR(item->st_mode)) {
        std::optional<std::string> parent = parent_of(path);
        if (!parent) return Failure{"Failed to resolve the parent folder for the requested path."};
        folder = std::move(*parent);
    }
    const std::optional<struct stat> target = metadata_of(folder);
    if (!target || !S_ISDIR(target->st_mode)) {
        return Failure{"Resolved console target is not a directory."};
    }
    Result<void> started = shell.open_console(*paths::to_native(folder));
    if (!started) {
        return Failure{"Failed to open a console for the selected path: " + started.error()};
    }
    return {};
}

Result<void> open_external_url(ShellOps& shell, const std::string& url) {
    if (!is_openable_link(url)) {
        return Failure{"Failed to open link: only http, https, mailto and tel links are opened"};
    }
    Result<void> opened = shell.open(url);
    if (!opened) return Failure{"Failed to open link: " + opened.error()};
    return {};
}

}  // namespace kavo::commands
