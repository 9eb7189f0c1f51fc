// Launching a desktop entry without a desktop library: its Exec line taken apart into an
// argument vector as freedesktop.org desktop entries quote it, with the field codes expanded
// or dropped, and the terminal it asks for. Nothing here goes through a shell.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "installed_apps/desktop_entry.h"

namespace kavo::apps {

// The arguments of an Exec value (its string escapes already resolved), launched with no file:
// %f %F %u %U (and the deprecated %d %D %n %N %v %m) are dropped, %i becomes "--icon" and the
// icon when there is one, %c the name, %k the entry's file, %% a "%". Fails for an unclosed
// quote, an unknown field code, or a line with no program.
Result<std::vector<std::string>> exec_arguments(std::string_view exec, const DesktopEntry& entry,
                                                const std::filesystem::path& file);

// How an entry is started: its arguments, its folder (Path, when given), and whether it asks
// for a terminal.
struct EntryLaunch {
    std::vector<std::string> argv;
    std::optional<std::filesystem::path> folder;
    bool terminal = false;
};

// Fails with what keeps the entry from being launched this way.
Result<EntryLaunch> entry_launch(const DesktopEntry& entry, const std::filesystem::path& file);

// A terminal program and the arguments before the command it is to run.
struct TerminalForm {
    const char* program;
    std::vector<std::string> before_command;
};

// The terminals tried for an entry that asks for one, in order: the system's choice
// (x-terminal-emulator), then known terminals that take the command as separate arguments.
const std::vector<TerminalForm>& known_terminals();

}  // namespace kavo::apps
