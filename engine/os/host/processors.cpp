#include <sched.h>

#include <thread>

#include "../os.h"

namespace kavo::os {

unsigned usable_processor_count() {
    // The affinity mask, which taskset and cgroup cpusets narrow; the machine's count otherwise.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

}  // namespace kavo::os
