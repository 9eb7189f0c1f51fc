#include "helper_threads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace kavo {

struct HelperThreads {
    std::mutex mutex;
    std::condition_variable queued;    // a copy is waiting for a thread
    std::condition_variable returned;  // a copy has returned
    std::deque<HelperTask*> tasks;     // those with copies not yet started, oldest first
    unsigned threads = 0;
    unsigned idle = 0;
    unsigned pending = 0;  // copies of all queued tasks

    // Threads block in their tasks (metadata reads, waits for the search's thread); the cap only
    // bounds what many overlapping searches can start.
    static unsigned cap() { return std::clamp(4 * std::thread::hardware_concurrency(), 8u, 64u); }

    // Never destroyed: the threads wait for work until the process ends.
    static HelperThreads& get() {
        static HelperThreads* const threads = new HelperThreads;
        return *threads;
    }

    // Counted idle from its start: it takes a queued copy before it first waits.
    void thread_main() {
        std::unique_lock<std::mutex> hold(mutex);
        while (true) {
            queued.wait(hold, [&] { return !tasks.empty(); });
            --idle;
            HelperTask* task = tasks.front();
            if (--task->pending_ == 0) tasks.pop_front();
            --pending;
            ++task->running_;
            hold.unlock();
            task->work_();
            hold.lock();
            ++idle;
            if (--task->running_ == 0) returned.notify_all();
        }
    }

    // Under the lock: threads for the copies that no idle thread will take.
    void add_threads() {
        while (pending > idle && threads < cap()) {
            try {
                std::thread([this] { thread_main(); }).detach();
            } catch (const std::system_error&) {
                return;  // fewer helpers; the owner does what nobody took
            }
            ++threads;
            ++idle;
        }
    }
};

HelperTask::HelperTask(std::function<void()> work, unsigned copies)
    : work_(std::move(work)), pending_(copies) {
    if (copies == 0) return;
    HelperThreads& helpers = HelperThreads::get();
    {
        std::lock_guard<std::mutex> hold(helpers.mutex);
        helpers.tasks.push_back(this);
        helpers.pending += copies;
        helpers.add_threads();
    }
    helpers.queued.notify_all();
}

HelperTask::~HelperTask() { finish(); }

void HelperTask::finish() {
    HelperThreads& helpers = HelperThreads::get();
    std::unique_lock<std::mutex> hold(helpers.mutex);
    if (pending_ != 0) {
        helpers.tasks.erase(std::find(helpers.tasks.begin(), helpers.tasks.end(), this));
        helpers.pending -= pending_;
        pending_ = 0;
    }
    helpers.returned.wait(hold, [&] { return running_ == 0; });
}

}  // namespace kavo
