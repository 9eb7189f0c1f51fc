/*
 * Reads the size and times of each snapshot record on the pool's threads, then groups the eligible
 * files by size on the calling thread. Workers claim positions from one shared atomic counter, so
 * each slot of the arrays is written by a single thread and needs no lock. run_metadata_stage
 * returns only after the pool's run has returned. fill_size_buckets then walks the filled arrays
 * in index order. Both stages stop early once the scan's cancel flag is set.
 */
#include "metadata_stage.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "../search/record_names.h"
#include "scan_progress.h"
#include "worker_threads.h"

namespace kavo {
namespace {

void metadata_worker(std::atomic<size_t>& next, const RecordStore& snapshot, uint64_t minSize,
                     MetadataArrays& arrays, MetadataFunction read_metadata) {
    while (!duplicate_cancel_requested()) {
        // Each fetch_add hands out a distinct position, so no two workers touch the same slot. The
        // results are read only after run returns.
        const size_t position = next.fetch_add(1, std::memory_order_relaxed);
        if (position >= snapshot.size()) return;
        const FileRecord& record = snapshot[position];
        FileMetadata metadata;
        // Directories, failed reads and files below minSize keep their zeroed slots and eligible
        // 0.
        if (!record.isDirectory && read_metadata(std::u16string(record.path), metadata) &&
            metadata.size >= minSize) {
            arrays.size[position] = metadata.size;
            arrays.createdUnix[position] = metadata.createdUnix;
            arrays.modifiedUnix[position] = metadata.modifiedUnix;
            arrays.eligible[position] = 1;
        }
        count_scanned(1);
    }
}

}  // namespace

RecordStore snapshot_index() {
    std::shared_lock hold(index_lock);
    return index_records;
}

MetadataArrays run_metadata_stage(const RecordStore& snapshot, uint64_t minSize,
                                  MetadataFunction read_metadata, WorkerPool& pool) {
    MetadataArrays arrays(snapshot.size());
    std::atomic<size_t> next{0};
    pool.run([&] { metadata_worker(next, snapshot, minSize, arrays, read_metadata); });
    return arrays;
}

bool fill_size_buckets(const RecordStore& snapshot, const MetadataArrays& arrays,
                       SizeBuckets& buckets) {
    buckets.reserve(snapshot.size() / 4 + 1);
    for (size_t i = 0; i < snapshot.size(); ++i) {
        if (duplicate_cancel_requested()) return false;
        if (!arrays.eligible[i]) continue;
        buckets[arrays.size[i]].push_back(DuplicateFileRecord{
            std::u16string(record_name(snapshot.path(i))), std::u16string(snapshot.path(i)),
            arrays.size[i], arrays.createdUnix[i], arrays.modifiedUnix[i]});
    }
    return true;
}

}  // namespace kavo
