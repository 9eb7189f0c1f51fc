#include "look_ahead.h"

#include <algorithm>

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
    workers_.reset();
}

bool LookAhead::fill(Feed feed) {
    std::unique_lock<std::mutex> feeding(feed_mutex_, std::defer_lock);
    if (feed == Feed::WhenFree) {
        if (!feeding.try_lock()) return false;
    } else {
        feeding.lock();
    }
    if (source_done_) return false;
    const size_t before = fed_.load(std::memory_order_relaxed);
    const size_t committed = committed_.load();
    // The search's thread tops up in batches, so that idle workers are woken once for many.
    if (feed == Feed::TopUp && before - committed > window_ / 2) return false;
    size_t fed = before;
    try {
        while (fed - committed < window_) {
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
    } catch (...) {
        source_error_ = std::current_exception();
        source_done_ = true;
    }
    // Read under the feed lock: another thread may end the source once it is released.
    const bool source_done = source_done_;
    if (source_done) fed_all_.store(true);
    feeding.unlock();
    if (idle_workers_.load() > 0) {
        { std::lock_guard<std::mutex> hold(mutex_); }
        if (source_done || fed - before > 1)
            work_ready_.notify_all();
        else
            work_ready_.notify_one();
    }
    return fed != before || source_done;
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
    workers_.emplace([this] { work(); }, max_workers_);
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
        // Nothing to take: feed the window rather than wait for the search's thread to.
        if (!fed_all_.load() && fill(Feed::WhenFree)) continue;
        std::unique_lock<std::mutex> hold(mutex_);
        idle_workers_.fetch_add(1);
        work_ready_.wait(
            hold, [&] { return stop_.load() || fed_all_.load() || claimed_.load() < fed_.load(); });
        idle_workers_.fetch_sub(1);
        if (fed_all_.load() && claimed_.load() >= fed_.load()) return;
    }
}

bool LookAhead::next(size_t& position, Verdict& verdict, SearchHit& hit) {
    const size_t candidate = committed_.load(std::memory_order_relaxed);
    while (fed_.load() == candidate) {
        if (fed_all_.load()) {
            std::lock_guard<std::mutex> feeding(feed_mutex_);
            if (source_error_) std::rethrow_exception(source_error_);
            if (fed_.load() == candidate) return false;
        } else {
            fill(Feed::Now);
        }
    }
    fill(Feed::TopUp);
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
    const std::exception_ptr error = slot.error;
    position = slot.position;
    verdict = slot.verdict;
    hit = std::move(slot.hit);
    // From here on the slot may be fed again.
    committed_.store(candidate + 1);
    if (error) std::rethrow_exception(error);
    return true;
}

}  // namespace kavo
