// Kernel event queues small enough to overflow, for the tests of the change monitors.
//
//   {
//       kavo::test::SmallKernelQueues small(64);
//       if (!small.active()) GTEST_SKIP() << "...";
//       monitor = start_inotify_monitor(drive, store);   // its queue holds 64 events
//   }                                                    // the limits are restored here
//
// The limits are system-wide and read when an inotify instance or a bounded fanotify group is
// made, so they are lowered for as short a time as that takes, and restored on every path.
// Lowering them needs root.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace kavo::test {

class SmallKernelQueues {
public:
    explicit SmallKernelQueues(unsigned events) {
        for (const char* path : {"/proc/sys/fs/inotify/max_queued_events",
                                 "/proc/sys/fs/fanotify/max_queued_events"}) {
            std::string old;
            if (!(std::ifstream(path) >> old)) continue;
            if (!write(path, std::to_string(events))) continue;
            saved_.push_back({path, old});
        }
    }
    ~SmallKernelQueues() {
        for (const Saved& saved : saved_) write(saved.path, saved.value);
    }
    SmallKernelQueues(const SmallKernelQueues&) = delete;
    SmallKernelQueues& operator=(const SmallKernelQueues&) = delete;

    // Both limits were lowered.
    bool active() const { return saved_.size() == 2; }

private:
    struct Saved {
        const char* path;
        std::string value;
    };
    static bool write(const char* path, const std::string& value) {
        std::ofstream file(path);
        file << value;
        file.flush();
        return static_cast<bool>(file);
    }
    std::vector<Saved> saved_;
};

}  // namespace kavo::test
