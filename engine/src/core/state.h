// The engine's process-wide state outside the index (the index itself is in index/index_store.h).
#pragma once

#include <atomic>
#include <cstdint>

namespace kavo {

// A field that several threads store and load with no ordering between fields: a relaxed atomic.
template <typename T>
class Relaxed {
public:
    constexpr explicit Relaxed(T initial) : value_(initial) {}
    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T value) { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};

inline Relaxed<bool> indexing_active{false};
inline Relaxed<bool> index_ready{false};
inline Relaxed<uint64_t> indexed_count{0};
inline Relaxed<bool> index_include_folders{false};
inline Relaxed<bool> index_include_all_drives{false};

// Generations name cancellable work; 0 is never handed to work that is to be superseded.
inline std::atomic<uint64_t> index_generation{0};
inline std::atomic<uint64_t> live_generation{0};
inline std::atomic<uint64_t> search_generation{0};

// True when work named by `generation` has been superseded by a newer value of `counter`.
inline bool superseded(const std::atomic<uint64_t>& counter, uint64_t generation) {
    return generation != 0 && counter.load(std::memory_order_acquire) != generation;
}

inline std::atomic<bool> dup_running{false};
inline std::atomic<bool> dup_cancel{false};
inline std::atomic<uint64_t> dup_scanned{0};
inline std::atomic<uint64_t> dup_total{0};
inline std::atomic<uint64_t> dup_groups{0};

}  // namespace kavo
