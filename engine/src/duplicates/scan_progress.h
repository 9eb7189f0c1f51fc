// The running scan's view of the process-wide duplicate state: its cancel flag and counters.
#pragma once

#include <cstdint>

#include "../core/state.h"

namespace kavo {

inline bool duplicate_cancel_requested() { return dup_cancel.load(std::memory_order_relaxed); }

// Released, so that a status that reads dup_scanned and then dup_total sees every total added
// before the items it counts.
inline void count_scanned(uint64_t count) {
    dup_scanned.fetch_add(count, std::memory_order_release);
}

// Adds count to dup_total when it is not 0.
inline void add_scan_total(uint64_t count) {
    if (count != 0) dup_total.fetch_add(count, std::memory_order_relaxed);
}

}  // namespace kavo
