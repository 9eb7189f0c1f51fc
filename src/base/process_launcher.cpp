#include "base/process_launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/text.h"

extern char** environ;

namespace kavo {

namespace {

class SpawnSetup {
public:
    // `own_group`: the child leads a process group of its own, so that it can be ended with
    // whatever it starts.
    explicit SpawnSetup(bool own_group = false) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // The child starts with no blocked signals and default dispositions, whatever the
        // calling thread has set up.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (own_group) {
            posix_spawnattr_setpgroup(&attributes, 0);
            flags |= POSIX_SPAWN_SETPGROUP;
        }
        posix_spawnattr_setflags(&attributes, flags);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    Result<pid_t> spawn(const std::vector<std::string>& argv) {
        if (argv.empty()) return Failure{"no program given"};
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        const int err = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
        if (err != 0) return Failure{errno_text(err)};
        return pid;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

// The whole content of an anonymous file written by a child.
std::string read_all(int fd) {
    std::string text;
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t got = pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        at += got;
    }
    return text;
}

// The end of a child, told by the thread that reaps it.
class ChildEnd {
public:
    struct Ended {
        int status;          // as waitpid gives it, -1 when it could not be waited for
        std::string errors;  // the head of its error output
    };

    explicit ChildEnd(pid_t pid) : pid_(pid) {}

    // The child has ended and is about to be reaped: its id may be reused from now on.
    void reaping() {
        std::lock_guard lock(mutex_);
        reaping_ = true;
    }
    void set(Ended ended) {
        std::lock_guard lock(mutex_);
        ended_ = std::move(ended);
        changed_.notify_all();
    }
    // How it ended, when that was by `deadline`.
    std::optional<Ended> wait_until(ProcessLauncher::Deadline deadline) {
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, deadline, [this] { return ended_.has_value(); });
        return ended_;
    }
    // Kills the process group the child leads, unless the child has ended already. Under the
    // lock, so that the id is still the child's and not a reused one.
    void end_group() {
        std::lock_guard lock(mutex_);
        if (!reaping_) ::kill(-pid_, SIGKILL);
    }

private:
    const pid_t pid_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reaping_ = false;
    std::optional<Ended> ended_;
};

// Waits for the child on a thread of its own, which then reads the head of the child's error
// file (when `errors` is one) and closes it. Whoever started the child may stop waiting at any
// time: the child is reaped all the same, and no zombie stays behind.
std::shared_ptr<ChildEnd> reap(pid_t pid, int errors) {
    auto end = std::make_shared<ChildEnd>(pid);
    std::thread([pid, errors, end] {
        // Waited for first without reaping, so that the id stays the child's until `reaping`.
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 &&
               errno == EINTR) {
        }
        end->reaping();
        const int status = wait_for(pid);
        std::string head;
        if (errors >= 0) {
            head.resize(4096);
            const ssize_t got = pread(errors, head.data(), head.size(), 0);
            head.resize(got > 0 ? static_cast<size_t>(got) : 0);
            close(errors);
        }
        end->set({status, std::move(head)});
    }).detach();
    return end;
}

// A killed child is gone within moments; this only bounds the wait for its reaping.
constexpr std::chrono::seconds kEndedWait{5};

// `run` and `ask`: `end_overrun` ends a child still running at the deadline and fails.
Result<void> run_waiting(const std::vector<std::string>& argv, ProcessLauncher::Deadline deadline,
                         bool end_overrun) {
    // The error output goes to an anonymous file, not a pipe: a program that hands the work on
    // (an opener starting the handler) may leave a child holding it open for a long time.
    const int errors = memfd_create("kavo-process-errors", MFD_CLOEXEC);
    if (errors < 0) return Failure{errno_text(errno)};
    SpawnSetup setup(end_overrun);
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, errors, 2);
    Result<pid_t> pid = setup.spawn(argv);
    if (!pid) {
        close(errors);
        return Failure{pid.error()};
    }
    const std::shared_ptr<ChildEnd> end = reap(pid.value(), errors);
    const std::optional<ChildEnd::Ended> ended = end->wait_until(deadline);
    if (!ended) {
        if (!end_overrun) return {};
        end->end_group();
        end->wait_until(std::chrono::steady_clock::now() + kEndedWait);
        return Failure{argv[0] + " did not answer in time"};
    }
    const int status = ended->status;
    if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    std::string message = trim_white_space(valid_utf8(ended->errors));
    if (!message.empty()) return Failure{message};
    if (status >= 0 && WIFEXITED(status)) {
        return Failure{argv[0] + " exited with status " + std::to_string(WEXITSTATUS(status))};
    }
    if (status >= 0 && WIFSIGNALED(status)) {
        return Failure{argv[0] + " ended by signal " + std::to_string(WTERMSIG(status))};
    }
    return Failure{argv[0] + " could not be waited for"};
}

bool is_executable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool PosixProcessLauncher::available(std::string_view program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string_view::npos)
        return is_executable_file(std::string(program));
    const char* path_env = std::getenv("PATH");
    const std::string_view dirs = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string_view::npos) end = dirs.size();
        std::string dir(dirs.substr(start, end - start));
        if (dir.empty()) dir = ".";
        if (is_executable_file(dir + "/" + std::string(program))) return true;
        start = end + 1;
    }
    return false;
}

Result<void> PosixProcessLauncher::run(const std::vector<std::string>& argv, Deadline deadline) {
    return run_waiting(argv, deadline, false);
}

Result<void> PosixProcessLauncher::ask(const std::vector<std::string>& argv, Deadline deadline) {
    return run_waiting(argv, deadline, true);
}

Result<void> PosixProcessLauncher::start(const std::vector<std::string>& argv,
                                         const std::filesystem::path& folder) {
    SpawnSetup setup;
    posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());
    Result<pid_t> pid = setup.spawn(argv);
    if (!pid) return Failure{pid.error()};
    reap(pid.value(), -1);
    return {};
}

Result<ProcessOutput> run_capturing(const std::vector<std::string>& argv) {
    // Anonymous files rather than pipes: nothing can fill up while the child runs, and both
    // streams are read once it has ended.
    const int output = memfd_create("kavo-process-output", MFD_CLOEXEC);
    if (output < 0) return Failure{errno_text(errno)};
    const int errors = memfd_create("kavo-process-errors", MFD_CLOEXEC);
    if (errors < 0) {
        const int err = errno;
        close(output);
        return Failure{errno_text(err)};
    }
    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, output, 1);
    posix_spawn_file_actions_adddup2(&setup.actions, errors, 2);
    Result<pid_t> pid = setup.spawn(argv);
    Result<ProcessOutput> result = Failure{""};
    if (!pid) {
        result = Failure{pid.error()};
    } else if (const int status = wait_for(pid.value()); status < 0) {
        result = Failure{errno_text(errno)};
    } else {
        ProcessOutput ended;
        ended.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ended.output = read_all(output);
        ended.errors = read_all(errors);
        result = std::move(ended);
    }
    close(output);
    close(errors);
    return result;
}

}  // namespace kavo
