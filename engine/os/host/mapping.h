// What the host files share of the path mapping: UTF-16 <-> host (UTF-8) text and the resolution
// of an engine path to its drive and host path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "drive_table.h"

namespace kavo::os::host {

std::string to_host_text(std::u16string_view wide);
std::u16string from_host_text(std::string_view utf8);

struct HostPath {
    std::string path;      // absolute host path
    bool is_root = false;  // the drive's own folder
};

// "X:", then nothing or a separator and the rest; either separator; "." and ".." are resolved
// lexically, ".." stopping at the root, as Windows normalises a full path. nullopt (with
// path_not_found set) when the path names no drive.
std::optional<HostPath> resolve_engine_path(std::u16string_view engine_path);

}  // namespace kavo::os::host
