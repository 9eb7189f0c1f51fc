// The process's helper threads: started on first use, kept for the life of the process and
// added to only while every one is busy, so a search hands work to threads that already run
// instead of starting its own (and their thread-local buffers are reused from task to task).
#pragma once

#include <functional>

namespace kavo {

// Work that up to `copies` helper threads run side by side; each copy shares the work with the
// others through state of its own. A copy that starts late must find nothing left and return.
class HelperTask {
public:
    HelperTask(std::function<void()> work, unsigned copies);
    // finish().
    ~HelperTask();
    HelperTask(const HelperTask&) = delete;
    HelperTask& operator=(const HelperTask&) = delete;

    // Withdraws the copies no thread has started and waits for the running ones to return. The
    // owner first makes them return (its stop flag), as it would before joining threads.
    void finish();

private:
    friend struct HelperThreads;
    std::function<void()> work_;
    unsigned pending_;      // copies not yet started
    unsigned running_ = 0;  // copies being run
};

}  // namespace kavo
