#include "duplicate_groups.h"

#include <algorithm>
#include <cstdio>

#include "hash_pipeline.h"
#include "metadata_stage.h"
#include "scan_progress.h"
#include "worker_threads.h"

namespace kavo {
namespace {

// One scan's grouping after the metadata stage: it walks the runs in visiting order as the
// pipeline finishes them, and makes the groups. Every step answers false when the scan is to
// end: on a cancel, or once maxGroups groups are found.
class GroupScan {
public:
    GroupScan(uint32_t maxGroups, uint32_t maxFilesPerGroup)
        : maxGroups_(maxGroups), maxFilesPerGroup_(maxFilesPerGroup) {
        result_.reserve(128);
    }

    bool scan_bucket(HashPipeline& pipeline, size_t index) {
        BucketRun& bucket = pipeline.buckets()[index];
        pipeline.start(index);
        if (!pipeline.wait(bucket.hashed)) return false;
        pipeline.read_ahead_of(index);
        for (PartialHashGroup& partial_group : bucket.groups) {
            pipeline.start(partial_group.progress, partial_group.members.size());
            if (!pipeline.wait(partial_group.hashed)) return false;
            uint64_t members = 0;
            for (const SameHashGroup& same_hash : partial_group.same_hash)
                members += same_hash.members.size();
            pipeline.start(partial_group.clustering, members);
            for (SameHashGroup& same_hash : partial_group.same_hash) {
                if (!pipeline.wait(same_hash.clustered)) return false;
                if (!add_clusters(bucket.size, same_hash)) return false;
            }
        }
        return true;
    }

    std::vector<DuplicateGroupRecord> take_result() { return std::move(result_); }

private:
    bool add_clusters(uint64_t size, const SameHashGroup& same_hash) {
        for (const FileList& cluster : same_hash.clusters) {
            if (cluster.size() < 2) continue;
            add_group(size, same_hash.hash, cluster);
            if (result_.size() >= maxGroups_) return false;
        }
        return true;
    }

    void add_group(uint64_t size, uint64_t hash, const FileList& cluster) {
        DuplicateGroupRecord group;
        group.groupId = format_group_id(size, hash, sequence_++);
        group.size = size;
        group.fileCount = static_cast<uint32_t>(cluster.size());
        group.totalBytes = size * group.fileCount;
        const size_t kept = std::min<size_t>(maxFilesPerGroup_, cluster.size());
        group.files.reserve(kept);
        for (size_t i = 0; i < kept; ++i) group.files.push_back(*cluster[i]);
        result_.push_back(std::move(group));
        dup_groups.store(result_.size(), std::memory_order_relaxed);
    }

    const uint32_t maxGroups_;
    const uint32_t maxFilesPerGroup_;
    uint32_t sequence_ = 0;
    std::vector<DuplicateGroupRecord> result_;
};

// The buckets of at least 2 files, largest size first, so that a scan stopped at maxGroups keeps
// the groups that can waste the most space.
std::vector<std::pair<uint64_t, const std::vector<DuplicateFileRecord>*>> visiting_order(
    const SizeBuckets& buckets) {
    std::vector<std::pair<uint64_t, const std::vector<DuplicateFileRecord>*>> order;
    order.reserve(buckets.size());
    for (const auto& [size, files] : buckets)
        if (files.size() >= 2) order.emplace_back(size, &files);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    return order;
}

void scan_groups(uint64_t minSize, const ContentAccess& access, GroupScan& scan) {
    const RecordStore snapshot = snapshot_index();
    // One item more for the scan's own end, done only when it ends: while the scan runs, the
    // progress never reads as complete.
    add_scan_total(snapshot.empty() ? 0 : snapshot.size() + 1);
    WorkerPool pool(worker_count(snapshot.size()));
    const MetadataArrays arrays = run_metadata_stage(snapshot, minSize, access.read_metadata, pool);
    if (duplicate_cancel_requested()) return;
    SizeBuckets buckets;
    if (!fill_size_buckets(snapshot, arrays, buckets)) return;
    const auto order = visiting_order(buckets);
    // Every partial hash is known now: the total holds them before the first is done.
    uint64_t files = 0;
    for (const auto& [size, bucket] : order) files += bucket->size();
    add_scan_total(files);
    HashPipeline pipeline(order, access, pool);
    for (size_t i = 0; i < pipeline.buckets().size(); ++i) {
        if (duplicate_cancel_requested()) return;
        if (!scan.scan_bucket(pipeline, i)) return;
    }
}

uint64_t wasted_bytes(const DuplicateGroupRecord& group) {
    return group.fileCount == 0 ? 0 : group.size * (group.fileCount - 1);
}

}  // namespace

std::vector<DuplicateGroupRecord> build_duplicate_groups(uint64_t minSize, uint32_t maxGroups,
                                                         uint32_t maxFilesPerGroup,
                                                         const ContentAccess& access) {
    GroupScan scan(maxGroups, maxFilesPerGroup);
    scan_groups(minSize, access, scan);
    std::vector<DuplicateGroupRecord> groups = scan.take_result();
    std::sort(groups.begin(), groups.end(), group_order);
    return groups;
}

std::string format_group_id(uint64_t size, uint64_t hash, uint32_t sequence) {
    char text[48];
    std::snprintf(text, sizeof text, "%016llx-%016llx-%08lx", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(hash), static_cast<unsigned long>(sequence));
    return text;
}

bool group_order(const DuplicateGroupRecord& a, const DuplicateGroupRecord& b) {
    const uint64_t wasted_a = wasted_bytes(a);
    const uint64_t wasted_b = wasted_bytes(b);
    if (wasted_a != wasted_b) return wasted_a > wasted_b;
    return a.fileCount > b.fileCount;
}

}  // namespace kavo
