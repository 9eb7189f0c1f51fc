// On Windows engine paths are the native paths: the mapping only checks that a path is rooted
// on a drive (or a network share).
#include "../paths.h"

namespace kavo::os {

std::optional<std::filesystem::path> native_path(std::u16string_view engine_path) {
    std::filesystem::path path(engine_path);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

std::optional<std::u16string> engine_path(const std::filesystem::path& native) {
    if (!native.is_absolute()) return std::nullopt;
    return native.u16string();
}

}  // namespace kavo::os
