// A file that the user may have made their own (a link into their dotfiles, a mode of their
// choice): read only when it is a regular file, so that a pipe or a device in its place never
// holds the caller, and replaced whole through its links with its mode kept.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kavo::desktop {

// The file's bytes, links followed; nullopt when it or a folder on its path does not exist. Any
// other file than a regular one is an error, found without opening it for good.
Result<std::optional<std::string>> read_regular_file(const std::filesystem::path& file);

// Replaces the file that `file` names at the end of its links by `bytes`: a temporary file beside
// that target is written, given the target's mode (a new file gets the usual mode), synced and
// renamed over it, so that the links stay links and a crash leaves the old file or the new one.
Result<> replace_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace kavo::desktop
