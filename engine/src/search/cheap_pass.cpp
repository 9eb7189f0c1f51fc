#include "cheap_pass.h"

#include <algorithm>

#include "../../os/os.h"
#include "../core/state.h"

namespace kavo {

unsigned CheapPass::default_workers() {
    // More threads than the processors the process may use only take turns on them.
    return os::usable_processor_count() - 1;  // the caller tests chunks too
}

CheapPass::CheapPass(const RecordStore& records, const CheapTests& tests, uint64_t generation,
                     size_t chunk, unsigned workers)
    : records_(records),
      tests_(tests),
      generation_(generation),
      chunk_size_(std::max<size_t>(chunk, 1)),
      chunk_count_((records.size() + chunk_size_ - 1) / chunk_size_),
      max_workers_(static_cast<unsigned>(
          std::min<size_t>(workers, chunk_count_ > 0 ? chunk_count_ - 1 : 0))),
      window_(2 * (static_cast<size_t>(max_workers_) + 1)),
      slots_(std::make_unique<Slot[]>(chunk_count_)) {}

CheapPass::~CheapPass() { stop_workers(); }

bool CheapPass::check_superseded() {
    if (!kavo::superseded(search_generation, generation_)) return false;
    superseded_.store(true, std::memory_order_release);
    stop_.store(true, std::memory_order_relaxed);
    return true;
}

bool CheapPass::scan_chunk(size_t chunk, std::vector<size_t>& hits) {
    hits.clear();
    const size_t begin = chunk * chunk_size_;
    const size_t end = std::min(begin + chunk_size_, records_.size());
    if (!tests_.name.empty()) return scan_names(begin, end, hits);
    for (size_t i = begin; i < end; ++i) {
        if (stop_.load(std::memory_order_relaxed) || check_superseded()) return false;
        if (tests_.passes(records_[i])) hits.push_back(i);
    }
    return true;
}

bool CheapPass::scan_names(size_t begin, size_t end, std::vector<size_t>& hits) {
    // Records whose text one scan covers at most, so that a stop is seen soon.
    constexpr size_t kRun = 256;
    const FoldedNeedle& needle = tests_.name;
    size_t i = begin;
    while (i < end) {
        if (stop_.load(std::memory_order_relaxed)) return false;
        // A run of records whose paths lie back to back in the store; each one is checked
        // against search_generation before the scan of the run tests it.
        const size_t first = i;
        const size_t start = records_.row(first).pathStart;
        const size_t last = std::min(end, first + kRun);
        size_t next = start;
        for (; i < last && records_.row(i).pathStart == next; ++i) {
            if (check_superseded()) return false;
            next += records_.row(i).pathSize;
        }
        const std::u16string_view text(records_.path(first).data(), next - start);
        // Each match to the record it starts in; one that runs into the next record is none.
        size_t record = first;
        size_t record_end = records_.row(first).pathSize;  // offsets in `text`
        for (size_t at = needle.find_in(text, 0); at != FoldedNeedle::npos;
             at = needle.find_in(text, at)) {
            while (at >= record_end) record_end += records_.row(++record).pathSize;
            if (at + needle.size() > record_end) {
                ++at;
                continue;
            }
            if (tests_.passes_besides_name(records_[record])) hits.push_back(record);
            at = record_end;
        }
    }
    return true;
}

bool CheapPass::claim(size_t& chunk) {
    size_t next = next_claim_.load(std::memory_order_relaxed);
    while (next < chunk_count_) {
        // Past the window only while the chunks ahead hold less than a chunk's worth of positions.
        if (next >= consumed_.load() + window_ && held_.load() >= chunk_size_) return false;
        if (next_claim_.compare_exchange_weak(next, next + 1, std::memory_order_relaxed)) {
            chunk = next;
            return true;
        }
    }
    return false;
}

bool CheapPass::test_chunk(size_t chunk) {
    Slot& slot = slots_[chunk];
    const bool complete = scan_chunk(chunk, slot.hits);
    if (complete) {
        held_.fetch_add(slot.hits.size());
        slot.ready.store(true, std::memory_order_release);
    }
    published_.add(1);
    return complete;
}

void CheapPass::work() {
    while (!stop_.load(std::memory_order_relaxed)) {
        // Read before the claim, so that a chunk released after a refused claim ends the wait.
        const uint32_t consumed = consumed_.load();
        size_t chunk = 0;
        if (claim(chunk)) {
            if (!test_chunk(chunk)) return;
            continue;
        }
        if (next_claim_.load(std::memory_order_relaxed) >= chunk_count_) return;
        consumed_.wait_while(consumed);
    }
}

void CheapPass::start_workers() {
    workers_.emplace([this] { work(); }, max_workers_);
}

void CheapPass::stop_workers() {
    stop_.store(true, std::memory_order_relaxed);
    consumed_.store(static_cast<uint32_t>(chunk_count_));
    workers_.reset();
}

bool CheapPass::acquire_chunk(size_t chunk) {
    if (chunk == 1) start_workers();
    const Slot& slot = slots_[chunk];
    while (!slot.ready.load(std::memory_order_acquire)) {
        // The chunk itself when nobody has taken it, else one ahead that nobody has.
        size_t other = 0;
        if (claim(other)) {
            if (!test_chunk(other)) return false;
            continue;
        }
        // A worker has it: wait until it publishes it or someone sees the search superseded.
        const uint32_t seen = published_.load();
        if (slot.ready.load(std::memory_order_acquire)) break;
        if (superseded()) return false;
        published_.wait_while(seen);
    }
    return true;
}

void CheapPass::release_chunk(size_t chunk) {
    std::vector<size_t>& hits = slots_[chunk].hits;
    held_.fetch_sub(hits.size());
    std::vector<size_t>().swap(hits);
    consumed_.store(static_cast<uint32_t>(chunk + 1));
}

bool CheapPass::next(size_t& position) {
    if (!tests_.any()) {
        // Nothing to test ahead: every record is a candidate.
        if (record_ >= records_.size()) return false;
        if (kavo::superseded(search_generation, generation_)) {
            superseded_.store(true, std::memory_order_release);
            return false;
        }
        position = record_++;
        return true;
    }
    while (current_ == nullptr || cursor_ == current_->hits.size()) {
        if (current_ != nullptr) release_chunk(chunk_ - 1);
        current_ = nullptr;
        if (chunk_ >= chunk_count_ || !acquire_chunk(chunk_)) return false;
        current_ = &slots_[chunk_];
        cursor_ = 0;
        ++chunk_;
    }
    position = current_->hits[cursor_++];
    return true;
}

}  // namespace kavo
