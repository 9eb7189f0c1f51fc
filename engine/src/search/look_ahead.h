// The second stage of a search: the tests that touch the disk (filters, content, hit metadata)
// for the candidates of the cheap pass, decided ahead of the search's thread on worker threads.
//
// Candidates enter a window of at most `window` records in index order, fed by the search's
// thread or by a worker that finds nothing to decide. Workers decide any candidate of the window;
// the search's thread takes the verdicts strictly in index order, decides the next one itself when
// no worker has taken it, and while it waits for one, decides later ones that nobody has taken.
// Workers are helper threads of the process; they start only once the search's thread has decided
// `eager_after` candidates by itself, so small answers hand nothing to helpers. The caller holds
// index_lock shared for the whole life of the object, which covers the workers' reads; the
// destructor tells the workers to stop (a decision in progress sees `stop`) and joins them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "../core/helper_threads.h"
#include "cheap_pass.h"
#include "search_results.h"

namespace kavo {

enum class Verdict { Hit, Skip, Superseded };

class LookAhead {
public:
    // Decides the record at `position`, filling `hit` for a hit. `stop` is set once no more
    // verdicts are wanted; a long decision gives up when it sees it.
    using Decide =
        std::function<Verdict(size_t position, SearchHit& hit, const std::atomic<bool>& stop)>;

    LookAhead(CheapPass& candidates, Decide decide, size_t window, unsigned workers,
              size_t eager_after);
    ~LookAhead();
    LookAhead(const LookAhead&) = delete;
    LookAhead& operator=(const LookAhead&) = delete;

    // The next candidate in index order with its verdict; false once the candidates are done.
    // A decision that threw rethrows here, in index order.
    bool next(size_t& position, Verdict& verdict, SearchHit& hit);

private:
    struct Slot {
        std::atomic<size_t> done{0};  // 1 + the candidate whose verdict the slot holds
        size_t position = 0;
        Verdict verdict = Verdict::Skip;
        SearchHit hit;
        std::exception_ptr error;
    };

    // Now: until the window is full or the candidates are done. TopUp: the same, once the
    // window is half empty. WhenFree: the same, unless someone else is feeding. True when
    // candidates were added or found to be done.
    enum class Feed { Now, TopUp, WhenFree };
    bool fill(Feed feed);
    bool try_claim(size_t& candidate);
    void decide_slot(size_t candidate);
    void wait_done(size_t candidate);
    void start_workers();
    void work();

    CheapPass& candidates_;
    const Decide decide_;
    const size_t window_;
    const unsigned max_workers_;
    const size_t eager_after_;
    std::unique_ptr<Slot[]> slots_;

    std::atomic<size_t> fed_{0};        // candidates handed into the window
    std::atomic<size_t> committed_{0};  // candidates taken by the search's thread
    std::atomic<size_t> claimed_{0};    // candidates below it are taken by someone
    std::atomic<bool> fed_all_{false};
    std::atomic<bool> stop_{false};

    // Sleeping workers and the search's thread waiting for a verdict; both are woken only when
    // someone sleeps.
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable verdict_ready_;
    std::atomic<unsigned> idle_workers_{0};
    std::atomic<size_t> awaited_{0};  // 1 + the candidate the search's thread waits for

    // Whoever feeds the window holds feed_mutex_, the search's thread or a worker.
    std::mutex feed_mutex_;
    bool source_done_ = false;
    std::exception_ptr source_error_;  // the candidates' own failure, rethrown at their end

    // The search's thread only.
    size_t decided_here_ = 0;
    bool started_ = false;
    std::optional<HelperTask> workers_;
};

}  // namespace kavo
