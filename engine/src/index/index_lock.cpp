/*
 * Times each exclusive hold of the searches' half and counts the searches that wait for the shared
 * lock. Searches::unlock folds the hold time into longest_hold_, which only ever rises.
 * lock_shared brackets its wait with waiting_searches_, and yield_to_searches polls that count.
 */
#include "index_lock.h"

#include <thread>

namespace kavo {
namespace {

using Clock = std::chrono::steady_clock;

// A search that was woken but is not running yet is not waited for longer than this.
constexpr auto kYieldAtMost = std::chrono::milliseconds(100);
constexpr auto kYieldStep = std::chrono::microseconds(100);

}  // namespace

void IndexLock::Searches::lock() {
    owner_.shared_.lock();
    owner_.held_since_ = Clock::now();
}

void IndexLock::Searches::unlock() {
    const int64_t held =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - owner_.held_since_)
            .count();
    int64_t longest = owner_.longest_hold_.load(std::memory_order_relaxed);
    // On failure, compare_exchange_weak reloads longest, so the loop ends once this hold is stored
    // or another thread has stored a longer one.
    while (held > longest &&
           !owner_.longest_hold_.compare_exchange_weak(longest, held, std::memory_order_relaxed)) {
    }
    owner_.shared_.unlock();
}

void IndexLock::lock_shared() {
    waiting_searches_.fetch_add(1, std::memory_order_relaxed);
    shared_.lock_shared();
    waiting_searches_.fetch_sub(1, std::memory_order_relaxed);
}

void IndexLock::yield_to_searches() {
    const auto until = Clock::now() + kYieldAtMost;
    while (waiting_searches_.load(std::memory_order_relaxed) != 0 && Clock::now() < until)
        std::this_thread::sleep_for(kYieldStep);
}

}  // namespace kavo
