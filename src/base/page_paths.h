// Paths as the page holds them: engine (Windows) paths in UTF-8, such as "C:\home\ana\a.txt".
// Their text is split with Windows rules; the engine's one mapping (kavo_paths.h) turns them into
// native paths.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kavo_paths.h"

namespace kavo {

// The metadata of the item at a page path, following links; nullopt when it cannot be read.
std::optional<struct stat> metadata_of(std::string_view page_path);

// The path less its last component ("" for a bare relative name); nullopt for a drive root,
// a root or an empty path.
std::optional<std::string> parent_of(std::string_view page_path);
// The last component, trailing separators ignored ("" when there is none).
std::string_view file_name_of(std::string_view page_path);
// `parent` joined with one more component.
std::string join_page_path(std::string_view parent, std::string_view name);
// Whether both name the same components, letter case counting.
bool same_components(std::string_view a, std::string_view b);

}  // namespace kavo
