#include "kavo_paths.h"

#include "../../os/paths.h"
#include "text.h"

namespace kavo::paths {

std::optional<std::filesystem::path> to_native(std::string_view engine_path) {
    if (engine_path.find('\0') != std::string_view::npos) return std::nullopt;
    return os::native_path(utf8_to_wide(engine_path));
}

std::optional<std::string> to_engine(const std::filesystem::path& native) {
    std::optional<std::u16string> engine = os::engine_path(native);
    if (!engine) return std::nullopt;
    return wide_to_utf8(*engine);
}

}  // namespace kavo::paths
