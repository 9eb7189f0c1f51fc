// Engine paths are Windows paths ("C:\home\ana\notes.txt") on every platform. This is the one
// mapping between them and the platform's native paths, for the engine and the command layer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kavo::os {

// The native path of an engine path; nullopt when it lies on no drive.
std::optional<std::filesystem::path> native_path(std::u16string_view engine_path);
// The engine path of a native path; nullopt when it lies on no drive.
std::optional<std::u16string> engine_path(const std::filesystem::path& native);

}  // namespace kavo::os
