// Kernel change monitors: each follows one volume (a drive's folder on its device) and appends
// what changes inside it to the volume's journal store, with the references of LinkNames.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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
    // What the user should know of how the volume is followed (UTF-8); empty when every change
    // is followed as it happens.
    virtual std::string notice() const { return {}; }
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
class MonitorThread {
public:
    MonitorThread() = default;
    MonitorThread(const MonitorThread&) = delete;
    MonitorThread& operator=(const MonitorThread&) = delete;
    ~MonitorThread() { stop(); }
    // false with the thread's Windows error when the thread cannot be started. `tick`, when
    // given, runs about once a second, however busy the queue.
    bool start(int kernel_fd, std::function<void()> drain, std::function<void()> tick = {});
    void stop();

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

// What both monitors share: the thread that drains the kernel's queue, the recovery from its
// overflow, and the rule for records of inodes the disk has since reused.
class QueueMonitor : public ChangeMonitor {
public:
    void overflow_for_test(const std::function<void()>& changes) override {
        thread_.overflow_for_test(changes);
    }
    uint64_t overflows() const override { return thread_.overflows(); }

protected:
    QueueMonitor(UsnJournalStore& store, int kernel_fd) : store_(store), kernel_fd_(kernel_fd) {}
    // false with the thread's Windows error.
    bool start_thread(bool ticks = false);
    // Each monitor's destructor calls it first: the thread calls into the monitor's own state.
    void stop_thread() { thread_.stop(); }

    // Handles whole events; stops at an overflow, and answers whether it met one.
    virtual bool handle_events(const char* events, size_t length) = 0;
    // The queue was read empty.
    virtual void drained() {}
    // About once a second on the monitor's thread (with `start_thread(true)`).
    virtual void tick() {}
    // Learns the volume anew from a walk and writes the differences from the tree the journal
    // described, reading the kernel's queue into `pending` meanwhile (a QueueDrain). False when
    // the journal cannot be mended.
    virtual bool rewalk(std::vector<char>& pending) = 0;
    // Where the journal last created or moved `frn`, when the monitor knows; and the note of a
    // record that was written.
    virtual std::optional<uint64_t> placed_in(uint64_t frn) const = 0;
    virtual void placed(uint64_t frn, uint64_t parent, uint32_t reason, bool is_directory,
                        std::string_view name) = 0;
    // The name and kind under which the journal holds `frn` in the folder `parent`, when the
    // monitor still knows them.
    struct Holding {
        std::string name;
        bool is_directory = false;
    };
    virtual std::optional<Holding> holding(uint64_t frn, uint64_t parent) const = 0;

    // Writes one record. Entries are learnt by asking the disk, which may be ahead of the events:
    // a delete or write read after its inode was reused and learnt elsewhere would take the new
    // holder's record away, so it is not written; and a create of an inode the journal holds in
    // another folder means the disk reused it, so the old holder's delete comes first (a folder's
    // takes along what the journal has beneath it).
    void append(uint64_t frn, uint64_t parent, uint32_t reason, bool is_directory,
                std::string_view name);
    // The events read while the volume was walked, handled once its differences are written:
    // each handler asks the disk, so one whose outcome the walk already saw writes nothing wrong.
    void replay(const std::vector<char>& pending);
    // The events before an overflow are lost: a walk of the volume finds what changed. Another
    // overflow among the events replayed after it walks again.
    void recover();
    bool stopping() const { return thread_.stopping(); }

    UsnJournalStore& store_;

private:
    void drain();
    const int kernel_fd_;
    MonitorThread thread_;
};

}  // namespace kavo::os::host
