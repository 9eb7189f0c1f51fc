#include "worker_threads.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace kavo {

uint64_t worker_count(uint64_t items, unsigned hardware_threads) {
    if (items == 0) return 1;
    uint64_t threads = 3;
    if (hardware_threads != 0)
        threads = hardware_threads <= 4 ? hardware_threads - 1 : hardware_threads - 2;
    return std::max<uint64_t>(1, std::min(std::max<uint64_t>(threads, 1), items));
}

void run_workers(uint64_t count, const std::function<void()>& work) {
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (threads.empty()) work();
    for (std::thread& thread : threads) thread.join();
}

}  // namespace kavo
