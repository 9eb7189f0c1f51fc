// The lock over the index, in two halves, so that a writer can do the part of a change that
// searches never read while they go on. Searches take it shared and read only index_records.
// A writer takes it whole (lock()), or first the writers' half alone (IndexWriters), which keeps
// every other writer out while searches go on, and the searches' half as well only for the
// moments it changes what searches read.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "../../os/os.h"

namespace kavo {

class IndexLock {
public:
    // The searches' half, for the holder of writers(): while held, no search reads the index.
    class Searches {
    public:
        explicit Searches(IndexLock& owner) : owner_(owner) {}
        void lock();
        void unlock();

    private:
        IndexLock& owner_;
    };

    IndexLock() = default;
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;

    void lock() {
        writers_.lock();
        searches_.lock();
    }
    void unlock() {
        searches_.unlock();
        writers_.unlock();
    }
    void lock_shared();
    void unlock_shared() { shared_.unlock_shared(); }

    std::mutex& writers() { return writers_; }
    Searches& searches() { return searches_; }

    // For a writer between two holds, with the lock released: lets the searches that wait for
    // the lock take it before the writer takes it again (a waiting writer holds back new
    // searches, but nothing makes a writer that comes straight back wait behind old ones).
    void yield_to_searches();

    // The longest time searches were kept out since the last reset, for benchmarks.
    std::chrono::nanoseconds longest_hold() const {
        return std::chrono::nanoseconds(longest_hold_.load(std::memory_order_relaxed));
    }
    void reset_longest_hold() { longest_hold_.store(0, std::memory_order_relaxed); }

private:
    os::SrwLock shared_;
    std::mutex writers_;
    Searches searches_{*this};
    std::atomic<uint32_t> waiting_searches_{0};
    std::chrono::steady_clock::time_point held_since_;
    std::atomic<int64_t> longest_hold_{0};
};

// The writers' half of a lock, held for the object's life. Work done beside the searches takes
// one, and keeps the searches out through searches_out() only while it changes what they read.
class IndexWriters {
public:
    explicit IndexWriters(IndexLock& lock) : lock_(lock) { lock_.writers().lock(); }
    ~IndexWriters() { lock_.writers().unlock(); }
    IndexWriters(const IndexWriters&) = delete;
    IndexWriters& operator=(const IndexWriters&) = delete;

    IndexLock::Searches& searches() { return lock_.searches(); }
    [[nodiscard]] std::lock_guard<IndexLock::Searches> searches_out() {
        return std::lock_guard<IndexLock::Searches>(lock_.searches());
    }

private:
    IndexLock& lock_;
};

}  // namespace kavo
