// Starting programs directly from an argument vector (never through a shell).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace kavo {

// How long a program that hands the work on (an opener starting the viewer) is given to report
// a failure. In a plain X11 session an opener may run the viewer itself, in the foreground, for
// as long as the user keeps it open: one still running after this has started what it was asked.
inline constexpr std::chrono::milliseconds kHandOverWait{1500};

class ProcessLauncher {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    virtual ~ProcessLauncher() = default;
    // Whether `program` (a name looked up in PATH, or a path) can be started.
    virtual bool available(std::string_view program) = 0;
    // Runs argv and waits for it until `deadline`. Fails with the start error, else, for a
    // non-zero exit by then, with the program's error output or its exit status. A program still
    // running at the deadline counts as a success and is left to run; it is reaped when it ends.
    virtual Result<void> run(const std::vector<std::string>& argv, Deadline deadline) = 0;
    // Runs a helper whose answer is needed (a D-Bus call) as `run` does, but one that has not
    // ended by the deadline has not answered: it is ended, with whatever it started, and the
    // call fails. So no helper that nobody waits for any more piles up.
    virtual Result<void> ask(const std::vector<std::string>& argv, Deadline deadline) = 0;
    // Starts argv working in `folder` and does not wait for it.
    virtual Result<void> start(const std::vector<std::string>& argv,
                               const std::filesystem::path& folder) = 0;
};

// Over posix_spawn: standard input from /dev/null, no inherited descriptors past standard error;
// a child not waited for to its end is reaped by a thread of its own, which nothing joins.
class PosixProcessLauncher final : public ProcessLauncher {
public:
    bool available(std::string_view program) override;
    Result<void> run(const std::vector<std::string>& argv, Deadline deadline) override;
    Result<void> ask(const std::vector<std::string>& argv, Deadline deadline) override;
    Result<void> start(const std::vector<std::string>& argv,
                       const std::filesystem::path& folder) override;
};

// How a program whose output is the answer ended, and what it wrote.
struct ProcessOutput {
    int exit_code = 0;  // -1 when it was ended by a signal
    std::string output;
    std::string errors;
};

// Runs argv as PosixProcessLauncher does, with standard output and standard error captured,
// and waits for it. Fails only when it cannot be started or waited for.
Result<ProcessOutput> run_capturing(const std::vector<std::string>& argv);

}  // namespace kavo
