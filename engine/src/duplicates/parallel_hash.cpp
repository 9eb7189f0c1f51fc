#include "parallel_hash.h"

#include <atomic>

#include "scan_progress.h"
#include "worker_threads.h"

namespace kavo {
namespace {

struct HashShared {
    const std::vector<const DuplicateFileRecord*>& items;
    HashFunction hash;
    bool counting;
    HashRun& run;
    std::atomic<size_t> next{0};
};

void hash_worker(HashShared& shared) {
    while (!duplicate_cancel_requested()) {
        const size_t position = shared.next.fetch_add(1, std::memory_order_relaxed);
        if (position >= shared.items.size()) return;
        uint64_t hash = 0;
        if (shared.hash(*shared.items[position], hash)) {
            shared.run.hashes[position] = hash;
            shared.run.succeeded[position] = 1;
        }
        if (shared.counting) count_scanned(1);
    }
}

}  // namespace

HashRun run_parallel_hash(const std::vector<const DuplicateFileRecord*>& items, HashFunction hash,
                          bool counting) {
    HashRun run{std::vector<uint64_t>(items.size()), std::vector<uint8_t>(items.size())};
    if (items.empty()) return run;
    HashShared shared{items, hash, counting, run};
    run_workers(worker_count(items.size()), [&shared] { hash_worker(shared); });
    return run;
}

}  // namespace kavo
