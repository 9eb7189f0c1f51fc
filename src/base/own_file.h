// The program's own files (its settings, its window state): small files that the user may have
// made their own (a link into their dotfiles, a mode of their choice). They are read only when
// they are regular and small, so that a pipe, a device or a huge file in their place never holds
// or sinks the caller, and replaced whole through their links with their mode kept, so that a
// failed or cut-off write never leaves a broken file and nothing but a regular file is replaced.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kavo {

// The most a file of the program's own may hold; its records take a few hundred bytes.
inline constexpr size_t kOwnFileMaxBytes = size_t{1} << 20;

// The file's bytes, links followed; nullopt when it or a folder on its path does not exist. Any
// other file than a regular one, or one larger than kOwnFileMaxBytes, is an error, found without
// reading it (and without blocking on it).
Result<std::optional<std::string>> read_own_file(const std::filesystem::path& file);

// Replaces the file that `file` names at the end of its links by `bytes`: a temporary file beside
// that target is written, given the target's mode (a new file gets the usual mode), synced and
// renamed over it, so that the links stay links and a crash leaves the old file or the new one.
// Only a regular file, or none yet, is replaced: anything else at the end of the links, a loop
// of links or any failed write, sync or rename is an error naming the file, and then the target
// is as it was and no temporary file is left.
Result<> write_own_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace kavo
