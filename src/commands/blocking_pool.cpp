#include "commands/blocking_pool.h"

#include <system_error>

namespace kavo::commands {

BlockingPool::BlockingPool(size_t max_threads) : max_threads_(max_threads == 0 ? 1 : max_threads) {}

BlockingPool::~BlockingPool() {
    std::deque<Entry> abandoned;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        abandoned.swap(queue_);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    for (Entry& entry : abandoned) entry.abandon("the task was cancelled");
}

void BlockingPool::submit(Job job, Abandon abandon) {
    std::unique_lock lock(mutex_);
    if (stopping_) {
        lock.unlock();
        abandon("the task was cancelled");
        return;
    }
    queue_.push_back({std::move(job), std::move(abandon)});
    if (idle_ < queue_.size() && threads_.size() < max_threads_) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error& e) {
            // With no thread at all the job would never run.
            if (threads_.empty()) {
                Entry entry = std::move(queue_.back());
                queue_.pop_back();
                lock.unlock();
                entry.abandon(e.what());
                return;
            }
        }
    }
    lock.unlock();
    wake_.notify_one();
}

void BlockingPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (stopping_) return;
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        entry.job();
        lock.lock();
    }
}

}  // namespace kavo::commands
