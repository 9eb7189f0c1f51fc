#include "base/page_paths.h"

#include <vector>

namespace kavo {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string_view without_trailing_separators(std::string_view path) {
    while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
    return path;
}

bool is_drive_prefix(std::string_view text) {
    return text.size() == 2 && text[1] == ':' &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !is_separator(path[i])) continue;
        const std::string_view part = path.substr(start, i - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = i + 1;
    }
    return parts;
}

}  // namespace

std::optional<struct stat> metadata_of(std::string_view page_path) {
    const std::optional<std::filesystem::path> native = paths::to_native(page_path);
    if (!native) return std::nullopt;
    struct stat st {};
    if (::stat(native->c_str(), &st) != 0) return std::nullopt;
    return st;
}

std::optional<std::string> parent_of(std::string_view page_path) {
    const std::string_view trimmed = without_trailing_separators(page_path);
    size_t last = trimmed.size();
    while (last > 0 && !is_separator(trimmed[last - 1])) --last;
    const std::string_view name = trimmed.substr(last);
    if (name.empty() || name == ".." || (last == 0 && is_drive_prefix(name))) return std::nullopt;
    if (last == 0) return std::string();
    const std::string_view before = without_trailing_separators(trimmed.substr(0, last));
    // A parent that is a root keeps its separator: "C:\a" has the parent "C:\".
    if (before.empty() || is_drive_prefix(before)) return std::string(trimmed.substr(0, last));
    return std::string(before);
}

std::string_view file_name_of(std::string_view page_path) {
    const std::string_view trimmed = without_trailing_separators(page_path);
    size_t last = trimmed.size();
    while (last > 0 && !is_separator(trimmed[last - 1])) --last;
    const std::string_view name = trimmed.substr(last);
    if (name == ".." || name == "." || (last == 0 && is_drive_prefix(name))) return {};
    return name;
}

std::string join_page_path(std::string_view parent, std::string_view name) {
    std::string joined(parent);
    if (!joined.empty() && !is_separator(joined.back())) joined += '\\';
    joined += name;
    return joined;
}

bool same_components(std::string_view a, std::string_view b) {
    return components(a) == components(b);
}

}  // namespace kavo
