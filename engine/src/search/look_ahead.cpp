#include "look_ahead.h"

#include <algorithm>
#include <system_error>

namespace kavo {

LookAhead::LookAhead(CheapPass& candidates, Decide decide, size_t window, unsigned workers,
                     size_t eager_after)
    : candidates_(candidates),
      decide_(std::move(decide)),
      window_(std::max<size_t>(window, 1)),
      max_workers_(static_cast<unsigned>(std::min<size_t>(workers, window_ - 1))),
      eager_after_(eager_after),
      slots_(std::make_unique<Slot[]>(window_)) {}

LookAhead::~LookAhead() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_.store(true);
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void LookAhead::fill() {
    const size_t before = fed_.load(std::memory_order_relaxed);
    // Refilled in batches, so that idle workers are woken once for many candidates.
    if (source_done_ || (before > committed_ && before - committed_ > window_ / 2)) return;
    size_t fed = before;
    while (!source_done_ && fed - committed_ < window_) {
        size_t position = 0;
        if (!candidates_.next(position)) {
            source_done_ = true;
            break;
        }
        Slot& slot = slots_[fed % window_];
        slot.position = position;
        slot.hit = SearchHit{};
        slot.error = nullptr;
        fed_.store(++fed);
    }
    if (source_done_) fed_all_.store(true);
    if (idle_workers_.load() > 0) {
        { std::lock_guard<std::mutex> hold(mutex_); }
        if (source_done_ || fed - before > 1)
            work_ready_.notify_all();
        else
            work_ready_.notify_one();
    }
}

bool LookAhead::try_claim(size_t& candidate) {
    size_t next = claimed_.load();
    while (next < fed_.load()) {
        if (claimed_.compare_exchange_weak(next, next + 1)) {
            candidate = next;
            return true;
        }
    }
    return false;
}

void LookAhead::decide_slot(size_t candidate) {
    Slot& slot = slots_[candidate % window_];
    try {
        slot.verdict = decide_(slot.position, slot.hit, stop_);
    } catch (...) {
        slot.error = std::current_exception();
    }
    slot.done.store(candidate + 1);
}

void LookAhead::wait_done(size_t candidate) {
    Slot& slot = slots_[candidate % window_];
    // Rather than sleep, decide the candidates behind it that nobody has taken yet.
    size_t other = 0;
    while (slot.done.load() != candidate + 1 && try_claim(other)) decide_slot(other);
    if (slot.done.load() == candidate + 1) return;
    std::unique_lock<std::mutex> hold(mutex_);
    awaited_.store(candidate + 1);
    verdict_ready_.wait(hold, [&] { return slot.done.load() == candidate + 1; });
    awaited_.store(0);
}

void LookAhead::start_workers() {
    started_ = true;
    workers_.reserve(max_workers_);
    for (unsigned i = 0; i < max_workers_; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // fewer workers; the search's thread decides what nobody took
        }
    }
}

void LookAhead::work() {
    while (!stop_.load()) {
        size_t candidate = 0;
        if (try_claim(candidate)) {
            decide_slot(candidate);
            if (awaited_.load() == candidate + 1) {
                { std::lock_guard<std::mutex> hold(mutex_); }
                verdict_ready_.notify_one();
            }
            continue;
        }
        std::unique_lock<std::mutex> hold(mutex_);
        idle_workers_.fetch_add(1);
        work_ready_.wait(
            hold, [&] { return stop_.load() || fed_all_.load() || claimed_.load() < fed_.load(); });
        idle_workers_.fetch_sub(1);
        if (fed_all_.load() && claimed_.load() >= fed_.load()) return;
    }
}

bool LookAhead::next(size_t& position, Verdict& verdict, SearchHit& hit) {
    fill();
    const size_t candidate = committed_;
    if (candidate == fed_.load(std::memory_order_relaxed)) return false;
    size_t expected = candidate;
    if (claimed_.compare_exchange_strong(expected, candidate + 1)) {
        // Workers for the candidates behind this one, once there are any.
        if (!started_ && decided_here_ >= eager_after_ && max_workers_ > 0 &&
            fed_.load(std::memory_order_relaxed) - candidate > 1)
            start_workers();
        decide_slot(candidate);
        ++decided_here_;
    } else {
        wait_done(candidate);
    }
    Slot& slot = slots_[candidate % window_];
    ++committed_;
    if (slot.error) std::rethrow_exception(slot.error);
    position = slot.position;
    verdict = slot.verdict;
    hit = std::move(slot.hit);
    return true;
}

}  // namespace kavo
