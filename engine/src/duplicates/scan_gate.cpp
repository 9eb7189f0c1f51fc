#include "scan_gate.h"

#include <mutex>

#include "../core/state.h"

namespace kavo {
namespace {

std::mutex gate_mutex;

}  // namespace

bool begin_duplicate_scan() {
    std::lock_guard hold(gate_mutex);
    if (dup_running.exchange(true)) return false;
    dup_cancel.store(false);
    dup_scanned.store(0);
    dup_total.store(0);
    dup_groups.store(0);
    return true;
}

bool request_duplicate_cancel() {
    std::lock_guard hold(gate_mutex);
    if (!dup_running.load()) return false;
    dup_cancel.store(true);
    return true;
}

bool finish_duplicate_scan(bool completed) {
    std::lock_guard hold(gate_mutex);
    const bool cancelled = dup_cancel.exchange(false);
    dup_running.store(false);
    // After dup_running: a status that reads the full count (it reads dup_scanned first) also
    // reads the scan as ended. Under the lock, so that no next scan's counters are overwritten.
    if (completed && !cancelled)
        dup_scanned.store(dup_total.load(std::memory_order_relaxed), std::memory_order_release);
    return cancelled;
}

}  // namespace kavo
