// Engine paths on Linux: the drive table maps a drive letter to a host folder, and the rest of the
// path follows below it with '/' between parts.
#include "../paths.h"

#include <algorithm>

#include "host.h"
#include "mapping.h"

namespace kavo::os {
namespace host {
namespace {

bool is_separator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

}  // namespace

std::optional<HostPath> resolve_engine_path(std::u16string_view engine_path) {
    if (engine_path.size() < 2 || engine_path[1] != u':' ||
        (engine_path.size() > 2 && !is_separator(engine_path[2]))) {
        set_last_error_code(error::path_not_found);
        return std::nullopt;
    }
    const Drive* drive = find_drive(current_drives(), engine_path[0]);
    if (drive == nullptr) {
        set_last_error_code(error::path_not_found);
        return std::nullopt;
    }
    HostPath out;
    out.path.reserve(drive->folder.size() + engine_path.size() + 8);
    out.path = drive->folder;
    const size_t root = out.path.size();
    size_t i = 2;
    while (i < engine_path.size()) {
        while (i < engine_path.size() && is_separator(engine_path[i])) ++i;
        size_t end = i;
        while (end < engine_path.size() && !is_separator(engine_path[end])) ++end;
        const std::u16string_view part = engine_path.substr(i, end - i);
        if (part == u"..") {
            // Back to the last '/' that this path added; never above the drive's folder.
            if (out.path.size() > root) out.path.resize(std::max(root, out.path.rfind('/')));
        } else if (!part.empty() && part != u".") {
            if (out.path.back() != '/') out.path += '/';
            append_host_name(part, out.path);
        }
        i = end;
    }
    out.is_root = out.path.size() == root;
    return out;
}

}  // namespace host

std::optional<std::filesystem::path> native_path(std::u16string_view engine_path) {
    auto resolved = host::resolve_engine_path(engine_path);
    if (!resolved) return std::nullopt;
    return std::filesystem::path(std::move(resolved->path));
}

std::optional<std::u16string> engine_path(const std::filesystem::path& native) {
    if (!native.is_absolute()) return std::nullopt;
    const std::string path = native.lexically_normal().string();
    // The drive whose folder holds the path most closely.
    const std::vector<host::Drive>& table = host::current_drives();
    const host::Drive* best = nullptr;
    for (const host::Drive& drive : table) {
        const bool holds = drive.folder == "/" || path == drive.folder ||
                           (path.compare(0, drive.folder.size(), drive.folder) == 0 &&
                            path.size() > drive.folder.size() && path[drive.folder.size()] == '/');
        if (holds && (best == nullptr || drive.folder.size() > best->folder.size())) best = &drive;
    }
    if (best == nullptr) return std::nullopt;
    std::string rest = path.substr(best->folder == "/" ? 1 : best->folder.size());
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::u16string out{best->letter, u':', u'\\'};
    for (char16_t unit : host::from_host_name(rest)) out.push_back(unit == u'/' ? u'\\' : unit);
    return out;
}

}  // namespace kavo::os
