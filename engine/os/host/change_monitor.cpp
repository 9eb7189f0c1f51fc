/*
 * Runs the parts the kernel change monitors share. start_change_monitor tries fanotify, then
 * inotify. A MonitorThread polls the kernel descriptor beside two eventfds, one that stops it and
 * one that wakes it, and calls QueueMonitor::drain, which reads until the queue is empty and
 * recovers from overflows. Recovery repeats a rewalk, while a QueueDrain keeps the kernel queue
 * read on its own thread, then handles what was read, until those events hold no new overflow.
 * walk_subtree lists folders from an explicit stack, opening each entry relative to its folder's
 * descriptor.
 */
#include "change_monitor.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "host.h"
#include "mapping.h"

namespace kavo::os::host {

// A moved-from object holds -1 or the other object's descriptor, so each descriptor is closed
// exactly once.
UniqueFd::~UniqueFd() {
    if (fd_ >= 0) close(fd_);
}

std::unique_ptr<ChangeMonitor> start_change_monitor(const Drive& drive, UsnJournalStore& store) {
    // Only the exact text "inotify" skips fanotify; a null result from fanotify falls through to
    // inotify.
    const char* forced = std::getenv("KAVO_CHANGE_MONITOR");
    if (forced == nullptr || std::strcmp(forced, "inotify") != 0)
        if (auto monitor = start_fanotify_monitor(drive, store)) return monitor;
    return start_inotify_monitor(drive, store);
}

uint32_t attributes_for(bool is_directory) {
    return is_directory ? attr::directory : attr::archive;
}

void walk_subtree(int dir_fd, uint64_t dir_frn, dev_t device, LinkNames& names, bool created,
                  const SubtreeVisitor& visit) {
    // A folder that is opened but not yet listed; the stack owns its descriptor until fdopendir
    // takes it over.
    struct Pending {
        int fd;
        uint64_t frn;
    };
    std::vector<Pending> stack;
    LinkNames::Walk walk;
    // The walk closes every descriptor it lists, so the caller's dir_fd is duplicated and stays
    // open.
    const int first = dup(dir_fd);
    if (first < 0) return;
    stack.push_back({first, dir_frn});
    while (!stack.empty()) {
        const Pending folder = stack.back();
        stack.pop_back();
        DIR* listing = fdopendir(folder.fd);
        // fdopendir failed, so the descriptor was never taken over and is closed here.
        if (listing == nullptr) {
            close(folder.fd);
            continue;
        }
        // Owned by the DIR; stats and opens go relative to it, so the listed folder is used even
        // if its path changes.
        const int fd = dirfd(listing);
        while (const dirent* entry = readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            // Kinds and references as the volume's enumeration gives them. A stat only where the
            // listing gives no type, for a link's target, and for names just made, whose other
            // names the walk may not meet: their link counts tell.
            bool is_directory = entry->d_type == DT_DIR;
            uint64_t frn = entry->d_ino;
            if (!is_directory) {
                struct stat st {};
                // For example, a DT_REG entry in a walk of old entries keeps d_ino and skips the
                // stat, while the same entry with `created` set is stat'ed for its link count.
                const bool stated =
                    created || entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK;
                if (stated) {
                    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                    // An entry on another device, such as a file mounted over, is not part of this
                    // volume.
                    if (st.st_dev != device) continue;
                    is_directory = S_ISDIR(st.st_mode);
                    frn = st.st_ino;
                }
                if (!is_directory) {
                    // Only the created branch reads st_nlink, and that branch always stat'ed, so
                    // the zero-filled st never reaches it.
                    frn = created ? names.reference(frn, st.st_nlink, folder.frn, name, true)
                                  : names.walked(walk, fd, frn, folder.frn, name);
                    // A link to a folder counts as a folder, which is not entered.
                    visit({-1, frn, folder.frn, name,
                           stated && is_folder_entry(fd, entry->d_name, st)});
                    continue;
                }
            }
            // O_NOFOLLOW refuses a link even to a folder, and it shows up as ELOOP below.
            int child = openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // Gone or replaced since it was listed: what took its place has events of its own.
            if (child < 0 && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)) continue;
            struct stat st {};
            // Also reached for folders typed by the listing alone, whose device has not been
            // checked yet.
            if (child >= 0 && fstat(child, &st) == 0 && st.st_dev != device) {
                close(child);  // a mount point inside the volume
                continue;
            }
            // The walk keeps ownership of `child`: it is listed and closed when popped.
            visit({child, frn, folder.frn, name, true});
            if (child >= 0) stack.push_back({child, frn});
        }
        closedir(listing);
    }
}

// If the eventfd or the thread cannot be made, no thread runs, and finish reads the queue once.
QueueDrain::QueueDrain(int fd) : fd_(fd), stop_fd_(eventfd(0, EFD_CLOEXEC)) {
    if (stop_fd_ < 0) return;  // the queue is read once the walk ends, and may overflow again
    try {
        thread_ = std::thread([this] {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
            for (;;) {
                // Any poll error other than EINTR ends the thread; the bytes still queued are read
                // later by finish.
                if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
                // Stop wins over pending data, because finish reads the rest after the join.
                if (fds[1].revents != 0) return;
                if (fds[0].revents != 0) read_all();
            }
        });
    } catch (const std::system_error&) {
    }
}

QueueDrain::~QueueDrain() {
    stop();
    if (stop_fd_ >= 0) close(stop_fd_);
}

void QueueDrain::stop() {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(stop_fd_, &one, sizeof one);
    thread_.join();
}

void QueueDrain::read_all() {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = read(fd_, buffer, sizeof buffer);
        // With fd_ non-blocking, EAGAIN or end of data ends this pass.
        if (length <= 0) return;
        read_.insert(read_.end(), buffer, buffer + length);
    }
}

void QueueDrain::finish(std::vector<char>& pending) {
    // After the join, read_ belongs to this thread alone, and the last read_all takes what arrived
    // after the thread's final pass.
    stop();
    read_all();
    pending.insert(pending.end(), read_.begin(), read_.end());
    read_.clear();
}

void MonitorThread::stop() {
    if (thread_.joinable()) {
        // Set before the signal, so a recovery running on the thread sees it and leaves its loop.
        stopping_.store(true);
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stop_fd_, &one, sizeof one);
        thread_.join();
    }
    // Runs even when start failed partway, and the -1s make a second stop (the destructor's) do
    // nothing.
    if (stop_fd_ >= 0) close(stop_fd_);
    if (wake_fd_ >= 0) close(wake_fd_);
    stop_fd_ = wake_fd_ = -1;
}

bool MonitorThread::start(int kernel_fd, std::function<void()> drain, std::function<void()> tick) {
    stop_fd_ = eventfd(0, EFD_CLOEXEC);
    // Non-blocking, so the read after a wake never stalls the thread.
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop_fd_ < 0 || wake_fd_ < 0) return fail_errno();
    try {
        // Copies of the descriptors: stop joins the thread before it closes them.
        thread_ = std::thread([kernel_fd, stop_fd = stop_fd_, wake_fd = wake_fd_,
                               drain = std::move(drain), tick = std::move(tick)] {
            using Clock = std::chrono::steady_clock;
            constexpr auto kTick = std::chrono::seconds(1);
            auto next_tick = Clock::now() + kTick;
            pollfd fds[3] = {{kernel_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
            for (;;) {
                // Without a tick the poll waits with no limit; with one it waits for the time
                // left, rounded up and never below 0, so 300.2 ms left gives 301.
                int timeout = -1;
                if (tick)
                    timeout = static_cast<int>(std::max<int64_t>(
                        0, std::chrono::ceil<std::chrono::milliseconds>(next_tick - Clock::now())
                               .count()));
                if (poll(fds, 3, timeout) < 0) {
                    if (errno == EINTR) continue;
                    return;
                }
                // Checked first, so no drain or tick runs once stop is signalled.
                if (fds[1].revents != 0) return;
                if (fds[2].revents != 0) {
                    uint64_t woken = 0;
                    [[maybe_unused]] const ssize_t got = read(wake_fd, &woken, sizeof woken);
                }
                // A wake alone also drains, so a test overflow reaches take_overflow even when the
                // queue is empty.
                if (fds[0].revents != 0 || fds[2].revents != 0) drain();
                // Checked after every poll, so a busy queue cannot starve the tick; next_tick
                // counts from the tick's end.
                if (tick && Clock::now() >= next_tick) {
                    tick();
                    next_tick = Clock::now() + kTick;
                }
            }
        });
    } catch (const std::system_error&) {
        return fail(error::not_enough_memory);
    }
    return true;
}

void MonitorThread::overflow_for_test(const std::function<void()>& changes) {
    // While kDropping, drain discards every chunk it reads.
    test_overflow_.store(kDropping);
    changes();
    test_overflow_.store(kOverflowed);
    const uint64_t one = 1;
    // Wakes the thread, so its drain runs and asks take_overflow.
    [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
}

bool MonitorThread::take_overflow() {
    // Succeeds only from kOverflowed and resets the state, so each test overflow triggers one
    // recovery.
    int overflowed = kOverflowed;
    return test_overflow_.compare_exchange_strong(overflowed, kNoTestOverflow);
}

bool QueueMonitor::start_thread(bool ticks) {
    std::function<void()> tick;
    // Captures this, so each monitor's destructor stops the thread before its members go.
    if (ticks) tick = [this] { this->tick(); };
    return thread_.start(
        kernel_fd_, [this] { drain(); }, std::move(tick));
}

void QueueMonitor::append(uint64_t frn, uint64_t parent, uint32_t reason, bool is_directory,
                          std::string_view name) {
    // For example, if inode 7 is placed in folder 3, a create of 7 in folder 9 first writes 7's
    // delete from 3 under its old name; a write or delete of 7 reported in 9 is dropped.
    const auto held = placed_in(frn);
    if (held && *held != parent) {
        if (!(reason & (usn_reason::file_create | usn_reason::rename_new_name))) return;
        if (reason & usn_reason::file_create)
            if (const auto old = holding(frn, *held)) {
                store_.append({frn, *held, usn_reason::file_delete,
                               attributes_for(old->is_directory), from_host_name(old->name)});
                placed(frn, *held, usn_reason::file_delete, old->is_directory, old->name);
            }
    }
    store_.append({frn, parent, reason, attributes_for(is_directory), from_host_name(name)});
    placed(frn, parent, reason, is_directory, name);
}

void QueueMonitor::drain() {
    alignas(8) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = read(kernel_fd_, buffer, sizeof buffer);
        if (length <= 0) break;  // EAGAIN: drained
        // Test-overflow bytes are discarded without parsing, and the loop goes on until the queue
        // is empty.
        if (thread_.dropping()) continue;
        // Reading resumes after a recovery; by rewalk's contract, what came during the walk was
        // already read into its pending.
        if (handle_events(buffer, static_cast<size_t>(length))) recover();
    }
    // Asked only once the queue is empty, so the test's dropped events were read first.
    if (thread_.take_overflow()) recover();
    drained();
}

void QueueMonitor::replay(const std::vector<char>& pending) {
    // An overflow among the replayed events starts a full recovery.
    if (handle_events(pending.data(), pending.size())) recover();
    drained();
}

void QueueMonitor::recover() {
    std::vector<char> pending;
    // The first round counts the overflow that started recovery; later rounds count each overflow
    // found again in the replayed events.
    while (!thread_.stopping()) {
        thread_.count_overflow();
        pending.clear();
        if (!rewalk(pending)) {
            // A journal that cannot be mended is marked with a gap, and the recovery stops.
            store_.mark_gap();
            break;
        }
        // False means the pending events held no further overflow, so recovery is done.
        if (!handle_events(pending.data(), pending.size())) break;
    }
    // A walk of the volume frees as much as the tree it learnt: the heap gives it back.
    release_free_memory();
}

}  // namespace kavo::os::host
