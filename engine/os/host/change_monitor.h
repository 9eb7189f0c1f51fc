// Kernel change monitors: each follows one volume (a drive's folder on its device) and appends
// what changes inside it to the volume's journal store, with the references of LinkNames.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "drive_table.h"
#include "link_names.h"
#include "usn_journal_store.h"

namespace kavo::os::host {

// Owns one file descriptor.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~UniqueFd();
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Runs until destroyed; the destructor stops its thread and waits for it.
class ChangeMonitor {
public:
    virtual ~ChangeMonitor() = default;
    // For tests: the events of what `changes` does are lost, as in an overflow of the kernel's
    // queue, which the monitor is told of once they are.
    virtual void overflow_for_test(const std::function<void()>& changes) = 0;
    // The overflows of the kernel's queue recovered from so far (for tests and benchmarks).
    virtual uint64_t overflows() const = 0;
};

// fanotify over the whole filesystem, else a recursive inotify watch (without the rights for
// fanotify, or with KAVO_CHANGE_MONITOR=inotify, which keeps to inotify as an unprivileged
// process does). nullptr with the thread's Windows error when none starts.
std::unique_ptr<ChangeMonitor> start_change_monitor(const Drive& drive, UsnJournalStore& store);
// `bounded_queue` keeps the kernel's queue at its bound even with the right to lift it, as a
// process without that right has it (for tests).
std::unique_ptr<ChangeMonitor> start_fanotify_monitor(const Drive& drive, UsnJournalStore& store,
                                                      bool bounded_queue = false);
std::unique_ptr<ChangeMonitor> start_inotify_monitor(const Drive& drive, UsnJournalStore& store);

// ---- Shared by the monitors ----

uint32_t attributes_for(bool is_directory);

// One entry found beneath a folder; `fd` is the entry opened as a folder, or -1 for others.
struct SubtreeEntry {
    int fd;
    uint64_t frn;
    uint64_t parent_frn;
    std::string_view name;
    bool is_directory;
};
using SubtreeVisitor = std::function<void(const SubtreeEntry&)>;

// Visits every entry beneath the open folder `dir_fd` (inode `dir_frn`), depth first, staying
// on `device` and never following links. A folder is visited before its own entries are read,
// so that a watch added then misses nothing. Entries carry their references in `names`;
// `created`: the entries were just made (LinkNames::reference).
void walk_subtree(int dir_fd, uint64_t dir_frn, dev_t device, LinkNames& names, bool created,
                  const SubtreeVisitor& visit);

// While it lives, a thread of its own reads what the non-blocking kernel descriptor `fd` queues,
// so that the queue stays drained while a monitor recovering from an overflow walks the volume;
// the monitor handles what was read once the walk's differences are written.
class QueueDrain {
public:
    explicit QueueDrain(int fd);
    QueueDrain(const QueueDrain&) = delete;
    QueueDrain& operator=(const QueueDrain&) = delete;
    ~QueueDrain();
    // Stops the thread and appends what it read, and what the queue holds still, to `pending`.
    void finish(std::vector<char>& pending);

private:
    void stop();
    void read_all();
    const int fd_;
    int stop_fd_ = -1;
    std::vector<char> read_;
    std::thread thread_;
};

// The thread of a monitor: waits for its kernel descriptor and drains it until stopped.
// Declared last in a monitor, so that it stops before the state its drain uses goes away.
class MonitorThread {
public:
    MonitorThread() = default;
    MonitorThread(const MonitorThread&) = delete;
    MonitorThread& operator=(const MonitorThread&) = delete;
    ~MonitorThread();
    // false with the thread's Windows error when the thread cannot be started.
    bool start(int kernel_fd, std::function<void()> drain);

    // ChangeMonitor::overflow_for_test. The drain drops what it reads while `dropping`, and once
    // it has read the kernel's queue empty asks `take_overflow` whether to recover now.
    void overflow_for_test(const std::function<void()>& changes);
    bool dropping() const { return test_overflow_.load() != kNoTestOverflow; }
    bool take_overflow();
    // The monitor is being destroyed: a recovery that overflows again and again stops.
    bool stopping() const { return stopping_.load(); }
    void count_overflow() { overflows_.fetch_add(1); }
    uint64_t overflows() const { return overflows_.load(); }

private:
    static constexpr int kNoTestOverflow = 0, kDropping = 1, kOverflowed = 2;
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> overflows_{0};
    int stop_fd_ = -1;
    int wake_fd_ = -1;
    std::atomic<int> test_overflow_{kNoTestOverflow};
    std::thread thread_;
};

}  // namespace kavo::os::host
