// The desktop operations on a freedesktop.org desktop, each a program started directly:
// open with gio (or xdg-open); reveal through the file manager's ShowItems D-Bus call (gdbus or
// dbus-send), falling back to opening the parent folder when that call fails or has not
// answered within the file manager's answer wait; a console through the user's terminal
// ($TERMINAL, else x-terminal-emulator). An open or a reveal waits for its programs so that a
// failure has a text, but never longer than the hand-over wait in all: an opener may run the
// viewer in the foreground until the user closes it, whereas the D-Bus call is ended.
#pragma once

#include <chrono>
#include <string>

#include "base/process_launcher.h"
#include "commands/shell_ops.h"

namespace kavo::commands {

// How long the file manager is given to answer a reveal's D-Bus call.
inline constexpr std::chrono::milliseconds kFileManagerAnswerWait{1000};

class HostShellOps final : public ShellOps {
public:
    // `terminal`: the user's terminal program, tried first when not empty.
    HostShellOps(ProcessLauncher& launcher, std::string terminal,
                 std::chrono::milliseconds wait = kHandOverWait);
    // The terminal named by $TERMINAL, or "".
    static std::string terminal_from_environment();

    Result<void> open(const std::string& target) override;
    Result<void> reveal(const std::filesystem::path& item) override;
    Result<void> open_console(const std::filesystem::path& folder) override;

private:
    Result<void> open_by(const std::string& target, ProcessLauncher::Deadline deadline);

    ProcessLauncher& launcher_;
    std::string terminal_;
    std::chrono::milliseconds wait_;
};

// "file://" and the absolute path with every byte outside the unreserved set and "/"
// percent-encoded, so the text carries no quote, comma or blank into another program's syntax.
std::string file_uri(const std::filesystem::path& absolute);

}  // namespace kavo::commands
