// The table of the page's commands, matched by exact name.
//
// dispatch() answers through `done` exactly once: ok=true with the JSON text of the command's
// value (null for commands without one), ok=false with a JSON string holding the failure text.
// Where a command runs is the table's (command_table.cpp) to say: a long command (a search, a
// delete, a preview's read, one that starts a program and waits for its failure) returns at once
// and answers later from a thread of the blocking pool, argument failures included; the drag-out
// answers its argument and file checks before dispatch() returns, and otherwise when the drop has
// ended, later, from the main thread; every other command runs to its end on the calling thread
// and answers before dispatch() returns. `done` may thus be called on another thread: a bridge
// that needs its own thread posts the answer there.
//
// The desktop, drag-out and installed-application commands go to the services given; without
// one they fail with a message saying so, after their arguments are read.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/blocking_pool.h"
#include "commands/desktop_commands.h"
#include "commands/drag_out.h"
#include "commands/installed_apps.h"
#include "base/process_launcher.h"
#include "commands/shell_ops.h"

namespace kavo::commands {

struct CommandServices {
    ShellOps* shell = nullptr;  // null: the host desktop's programs
    DesktopCommands* desktop = nullptr;
    DragOut* drag_out = nullptr;
    InstalledApps* installed_apps = nullptr;
};

class CommandTable {
public:
    using Done = std::function<void(bool ok, std::string payload_json)>;

    explicit CommandTable(CommandServices services = {});
    // Waits for the running long commands; those still queued fail as cancelled.
    ~CommandTable();

    static bool has_command(std::string_view command);
    // False, without calling `done`, for a name outside the table: the caller answers it.
    bool dispatch(std::string_view command, std::string_view args_json, Done done);

private:
    CommandServices services_;
    std::unique_ptr<PosixProcessLauncher> own_launcher_;
    std::unique_ptr<ShellOps> own_shell_;
    BlockingPool pool_;
};

}  // namespace kavo::commands
