// On Windows engine paths are the native paths. Only paths rooted on a drive that the system
// lists are mapped; separators are written as backslashes.
#include "../paths.h"

#include "win32.h"

namespace kavo::os {
namespace {

bool is_separator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// "X:", "X:\..." or "X:/..." with X a drive the system has.
bool on_a_drive(std::u16string_view path) {
    if (path.size() < 2 || path[1] != u':' || (path.size() > 2 && !is_separator(path[2])))
        return false;
    const char16_t letter = path[0] | 0x20;
    if (letter < u'a' || letter > u'z') return false;
    return (GetLogicalDrives() >> (letter - u'a')) & 1;
}

}  // namespace

std::optional<std::filesystem::path> native_path(std::u16string_view engine_path) {
    if (!on_a_drive(engine_path)) return std::nullopt;
    std::u16string path(engine_path);
    if (path.size() == 2) path += u'\\';
    return std::filesystem::path(path).make_preferred();
}

std::optional<std::u16string> engine_path(const std::filesystem::path& native) {
    std::u16string path = native.u16string();
    if (!on_a_drive(path)) return std::nullopt;
    if (path.size() == 2) path += u'\\';
    for (char16_t& unit : path)
        if (unit == u'/') unit = u'\\';
    return path;
}

}  // namespace kavo::os
