#include <bit>
#include <thread>

#include "../os.h"
#include "win32.h"

namespace kavo::os {

unsigned usable_processor_count() {
    // The process's affinity within its processor group; the machine's count otherwise.
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<uint64_t>(process)));
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

}  // namespace kavo::os
