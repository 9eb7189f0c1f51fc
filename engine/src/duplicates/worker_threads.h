// The finder's workers: one set of threads for a whole scan, started and joined by the scan's
// thread, that runs each stage's work.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kavo {

// Threads for `items` work items: one hardware thread stays free (two above four hardware
// threads, three threads when the count is unknown), never more than the items, at least 1.
uint64_t worker_count(uint64_t items,
                      unsigned hardware_threads = std::thread::hardware_concurrency());

class WorkerPool {
public:
    // Starts `count` threads, or as many as the system allows.
    explicit WorkerPool(uint64_t count);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    size_t size() const { return threads_.size(); }

    // Has every thread run `job` once; wait() returns when all of them have finished it. The
    // job's threads share their work through state of its own. With no thread, start() does
    // nothing: run() then does the job on the calling thread.
    void start(std::function<void()> job);
    void wait();
    void run(std::function<void()> job);

private:
    void thread_main();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    uint64_t generation_ = 0;  // of the latest job
    size_t busy_ = 0;          // threads still running it
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace kavo
