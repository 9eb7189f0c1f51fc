// One duplicate scan at a time, and cancels that belong to the scan they were asked of.
//
// Taking dup_running, accepting a cancel and consuming it at the scan's end happen under one
// short private lock: a cancel accepted while a scan runs is always seen by that scan's end,
// and none survives into the next scan. Status readers take no lock.
#pragma once

namespace kavo {

// Claims dup_running and resets the flags and counters; false, changing nothing, when a scan is
// already running.
bool begin_duplicate_scan();

// Sets dup_cancel when a scan is running; answers whether it did.
bool request_duplicate_cancel();

// Reads and clears dup_cancel in one step, then releases dup_running; a scan that `completed`
// and was not cancelled then counts its last item (dup_scanned becomes dup_total). Answers
// whether the scan was cancelled.
bool finish_duplicate_scan(bool completed);

}  // namespace kavo
