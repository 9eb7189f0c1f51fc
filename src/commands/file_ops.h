// The commands that act on a path or a link the page holds. Paths are page paths (see
// base/page_paths.h), used unchanged; a path holding U+0000 counts as absent.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/shell_ops.h"

namespace kavo::commands {

// Renames in place, never replacing an existing item; answers the full path afterwards.
Result<std::string> rename_path(const std::string& path, const std::string& new_name);
Result<void> open_file(ShellOps& shell, const std::string& path);
Result<void> reveal_in_folder(ShellOps& shell, const std::string& path);
// A console in the folder itself, or in a file's folder.
Result<void> open_path_in_console(ShellOps& shell, const std::string& path);
// Only http, https, mailto and tel links are handed on.
Result<void> open_external_url(ShellOps& shell, const std::string& url);

}  // namespace kavo::commands
