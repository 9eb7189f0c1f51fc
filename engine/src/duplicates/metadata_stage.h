// The finder's first stages: a snapshot of the index, the size and times of every record, and
// the eligible files bucketed by size. No file content is read here.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "../index/index_store.h"
#include "content_access.h"
#include "duplicate_records.h"
#include "worker_threads.h"

namespace kavo {

// One slot per snapshot record, zero until the metadata stage fills it.
struct MetadataArrays {
    explicit MetadataArrays(size_t n) : size(n), createdUnix(n), modifiedUnix(n), eligible(n) {}
    std::vector<uint64_t> size;
    std::vector<int64_t> createdUnix;
    std::vector<int64_t> modifiedUnix;
    std::vector<uint8_t> eligible;  // 1: a file of at least the minimum size
};

using SizeBuckets = std::unordered_map<uint64_t, std::vector<DuplicateFileRecord>>;

// A copy of index_records, taken under index_lock held shared.
RecordStore snapshot_index();

// Reads the metadata of every record on the pool's workers; each record taken counts once in
// dup_scanned. Stops early when the scan is cancelled.
MetadataArrays run_metadata_stage(const RecordStore& snapshot, uint64_t minSize,
                                  MetadataFunction read_metadata, WorkerPool& pool);

// Every eligible record, in index order, in the bucket of its size. False when the scan was
// cancelled on the way.
bool fill_size_buckets(const RecordStore& snapshot, const MetadataArrays& arrays,
                       SizeBuckets& buckets);

}  // namespace kavo
