// The pool that runs the long commands' blocking work, never on the submitting thread.
// Threads start as jobs need them, up to a bound, and stay for reuse, so a long duplicate scan
// does not hold up a search while the bound is not reached.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kavo::commands {

class BlockingPool {
public:
    using Job = std::function<void()>;
    // Runs instead of a job that will never run, with the reason.
    using Abandon = std::function<void(const std::string& reason)>;

    explicit BlockingPool(size_t max_threads = 64);
    // Lets the running jobs finish and abandons those still queued.
    ~BlockingPool();
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;

    // A job handles its own exceptions.
    void submit(Job job, Abandon abandon);

private:
    struct Entry {
        Job job;
        Abandon abandon;
    };
    void work();

    const size_t max_threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Entry> queue_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace kavo::commands
