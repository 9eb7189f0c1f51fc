/*
 * Sizes and runs the finder's worker threads. start publishes a job under mutex_ by setting busy_
 * to the thread count and bumping generation_. Each thread runs the job once when it sees a
 * generation it has not run, and the last thread to finish wakes wait(). The destructor sets
 * ending_ and joins every thread.
 */
#include "worker_threads.h"

#include <algorithm>
#include <system_error>

namespace kavo {

uint64_t worker_count(uint64_t items, unsigned hardware_threads) {
    if (items == 0) return 1;
    uint64_t threads = 3;
    if (hardware_threads != 0)
        threads = hardware_threads <= 4 ? hardware_threads - 1 : hardware_threads - 2;
    return std::max<uint64_t>(1, std::min(std::max<uint64_t>(threads, 1), items));
}

WorkerPool::WorkerPool(uint64_t count) {
    threads_.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        try {
            threads_.emplace_back([this] { thread_main(); });
        } catch (const std::system_error&) {
            // If thread creation fails, the pool keeps the threads already started. With none
            // started, run() does the job on the caller.
            break;
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard hold(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::start(std::function<void()> job) {
    if (threads_.empty()) return;
    {
        std::lock_guard hold(mutex_);
        job_ = std::move(job);
        busy_ = threads_.size();
        ++generation_;
    }
    changed_.notify_all();
}

void WorkerPool::wait() {
    std::unique_lock hold(mutex_);
    changed_.wait(hold, [this] { return busy_ == 0; });
}

void WorkerPool::run(std::function<void()> job) {
    if (threads_.empty()) {
        job();
        return;
    }
    start(std::move(job));
    wait();
}

void WorkerPool::thread_main() {
    uint64_t done = 0;  // the generation this thread ran last
    std::unique_lock hold(mutex_);
    for (;;) {
        changed_.wait(hold, [&] { return ending_ || generation_ != done; });
        if (ending_) return;
        done = generation_;
        const std::function<void()>& job = job_;
        hold.unlock();
        job();
        hold.lock();
        if (--busy_ == 0) changed_.notify_all();
    }
}

}  // namespace kavo
