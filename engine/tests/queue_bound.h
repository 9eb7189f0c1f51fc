// The bound of the kernel queues of change monitors made meanwhile, lowered for as long as it
// lives (as root). Every test and benchmark process lowers it under one lock, so that each
// restores the bound it found.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>

namespace kavo::test {

class LoweredQueueBound {
public:
    LoweredQueueBound(const char* setting, int bound) : setting_(setting) {
        lock_ = ::open("/tmp/kavo-queue-bound.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) return;
        std::ifstream(setting_) >> found_;
        lowered_ = found_ > 0 && static_cast<bool>(std::ofstream(setting_) << bound);
    }
    ~LoweredQueueBound() {
        if (lowered_) std::ofstream(setting_) << found_;
        if (lock_ >= 0) ::close(lock_);
    }
    LoweredQueueBound(const LoweredQueueBound&) = delete;
    LoweredQueueBound& operator=(const LoweredQueueBound&) = delete;
    explicit operator bool() const { return lowered_; }
    int found() const { return found_; }

private:
    const char* setting_;
    int lock_ = -1;
    int found_ = 0;
    bool lowered_ = false;
};

}  // namespace kavo::test
