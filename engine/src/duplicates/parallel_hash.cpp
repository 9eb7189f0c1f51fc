#include "parallel_hash.h"

#include <algorithm>
#include <atomic>

#include "scan_progress.h"
#include "worker_threads.h"

namespace kavo {
namespace {

struct HashShared {
    const std::vector<const DuplicateFileRecord*>& items;
    HashFunction hash;
    bool counting;
    size_t lanes;  // items taken at a time
    HashRun& run;
    std::atomic<size_t> next{0};
};

void hash_worker(HashShared& shared) {
    while (!duplicate_cancel_requested()) {
        const size_t position = shared.next.fetch_add(shared.lanes, std::memory_order_relaxed);
        if (position >= shared.items.size()) return;
        const size_t taken = std::min(shared.lanes, shared.items.size() - position);
        shared.hash(&shared.items[position], taken, &shared.run.hashes[position],
                    &shared.run.succeeded[position]);
        if (shared.counting) count_scanned(taken);
    }
}

}  // namespace

HashRun run_parallel_hash(const std::vector<const DuplicateFileRecord*>& items, HashFunction hash,
                          bool counting) {
    HashRun run{std::vector<uint64_t>(items.size()), std::vector<uint8_t>(items.size())};
    if (items.empty()) return run;
    const uint64_t workers = worker_count(items.size());
    // Files side by side cost a worker little more than one file alone, so each takes up to
    // kHashLanes at a time, while a run of two or more still spreads over at least two workers.
    const size_t lanes = std::clamp<size_t>((items.size() + 1) / 2, 1, kHashLanes);
    HashShared shared{items, hash, counting, lanes, run};
    run_workers(workers, [&shared] { hash_worker(shared); });
    return run;
}

}  // namespace kavo
