// The finder's worker sets: started by the scan's thread for one stage and joined at its end.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace kavo {

// Threads for `items` work items: one hardware thread stays free (two above four hardware
// threads, three threads when the count is unknown), never more than the items, at least 1.
uint64_t worker_count(uint64_t items,
                      unsigned hardware_threads = std::thread::hardware_concurrency());

// Runs `work` on `count` new threads and joins them. The workers share their items through a
// counter of their own, so when the system refuses a thread the ones started do all the work;
// with none started, the calling thread does it.
void run_workers(uint64_t count, const std::function<void()>& work);

}  // namespace kavo
