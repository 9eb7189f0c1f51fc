// A counter that threads can wait on to change. std::atomic<T>::wait hangs with the Windows
// (mingw-w64) runtime, so waiting goes through a condition variable on every platform.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kavo {

class WaitableCounter {
public:
    uint32_t load() const { return value_.load(std::memory_order_acquire); }

    void store(uint32_t value) {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            value_.store(value, std::memory_order_release);
        }
        changed_.notify_all();
    }

    void add(uint32_t delta) {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            value_.fetch_add(delta, std::memory_order_release);
        }
        changed_.notify_all();
    }

    // Returns once the value is no longer `seen`.
    void wait_while(uint32_t seen) {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [&] { return value_.load(std::memory_order_acquire) != seen; });
    }

private:
    std::atomic<uint32_t> value_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace kavo
