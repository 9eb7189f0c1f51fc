// Starting programs directly from an argument vector (never through a shell).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace kavo {

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Whether `program` (a name looked up in PATH, or a path) can be started.
    virtual bool available(std::string_view program) = 0;
    // Runs argv and waits for it. Fails with the start error, else, for a non-zero exit, with
    // the program's error output or its exit status.
    virtual Result<void> run(const std::vector<std::string>& argv) = 0;
    // Starts argv working in `folder` and does not wait for it.
    virtual Result<void> start(const std::vector<std::string>& argv,
                               const std::filesystem::path& folder) = 0;
};

// Over posix_spawn: standard input from /dev/null, no inherited descriptors past standard error;
// a started child is reaped by a thread of its own.
class PosixProcessLauncher final : public ProcessLauncher {
public:
    bool available(std::string_view program) override;
    Result<void> run(const std::vector<std::string>& argv) override;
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
