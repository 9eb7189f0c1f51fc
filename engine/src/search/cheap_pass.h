// The first stage of a search: the records of index_records that pass the cheap tests, handed
// out one by one in index order.
//
// Records are tested in chunks. The caller tests the first chunk itself; when it needs more,
// helper threads test the chunks ahead of it in parallel, and while the chunk it needs is still
// being tested, the caller tests the next one nobody has taken. Beyond a window of chunks ahead
// of the caller's, chunks are tested only while those tested hold less than a chunk's worth of
// passing positions: a search that finds little never waits for the caller to keep up, and the
// positions held stay bounded whatever the index size. A name test scans the text of many
// records that lie back to back in the store at once and maps each match to its record. The
// caller still receives positions in index order and may stop at any time. It holds index_lock
// shared for the pass's whole life, which covers the workers' reads; the destructor stops and
// joins them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "../core/helper_threads.h"
#include "../core/waitable_counter.h"
#include "../index/index_store.h"
#include "cheap_tests.h"

namespace kavo {

class CheapPass {
public:
    static constexpr size_t kDefaultChunk = 8192;
    static unsigned default_workers();

    // `generation` names the search; every record is checked against search_generation before
    // it is tested.
    CheapPass(const RecordStore& records, const CheapTests& tests, uint64_t generation,
              size_t chunk = kDefaultChunk, unsigned workers = default_workers());
    ~CheapPass();
    CheapPass(const CheapPass&) = delete;
    CheapPass& operator=(const CheapPass&) = delete;

    // The next passing position; false at the end and once the search was seen superseded.
    bool next(size_t& position);
    bool superseded() const { return superseded_.load(std::memory_order_acquire); }

private:
    // One a chunk, on a cache line of its own: neighbouring chunks are written by different
    // threads.
    struct alignas(64) Slot {
        std::atomic<bool> ready{false};
        std::vector<size_t> hits;
    };

    bool claim(size_t& chunk);
    bool test_chunk(size_t chunk);
    bool scan_chunk(size_t chunk, std::vector<size_t>& hits);
    bool scan_names(size_t begin, size_t end, std::vector<size_t>& hits);
    bool check_superseded();
    bool acquire_chunk(size_t chunk);
    void release_chunk(size_t chunk);
    void start_workers();
    void work();
    void stop_workers();

    const RecordStore& records_;
    const CheapTests& tests_;
    const uint64_t generation_;
    const size_t chunk_size_;
    const size_t chunk_count_;
    const unsigned max_workers_;
    const size_t window_;  // chunks ahead of the caller's tested whatever they hold

    std::unique_ptr<Slot[]> slots_;
    std::atomic<size_t> next_claim_{0};
    std::atomic<size_t> held_{0};  // positions of the chunks tested and not yet released
    WaitableCounter consumed_;     // chunks below it are done with: their slots are released
    WaitableCounter published_;    // grows whenever a chunk is published or given up
    std::atomic<bool> stop_{false};
    std::atomic<bool> superseded_{false};
    std::optional<HelperTask> workers_;

    size_t chunk_ = 0;   // the next chunk the caller takes
    size_t record_ = 0;  // the next record, when there is nothing to test
    const Slot* current_ = nullptr;
    size_t cursor_ = 0;
};

}  // namespace kavo
