// Engine paths are Windows paths in UTF-8 ("C:\home\ana\notes.txt") on every platform. These are
// the engine's one mapping between them and the platform's native paths.
// On Linux, where native names are bytes, each byte that a Windows name cannot carry as text (a
// '\' inside a name, every byte of a sequence that is not UTF-8) is U+F000 plus its value in the
// engine path (U+F05C, U+F080..U+F0FF), so that every native path maps there and back unchanged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kavo::paths {

// The native path; nullopt when the text holds U+0000 or lies on no drive. "C:\" gives the
// drive's root folder.
std::optional<std::filesystem::path> to_native(std::string_view engine_path);
// The engine path of a native path, unpaired UTF-16 units as U+FFFD; nullopt off every drive.
std::optional<std::string> to_engine(const std::filesystem::path& native);

}  // namespace kavo::paths
