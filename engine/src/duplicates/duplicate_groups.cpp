#include "duplicate_groups.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "metadata_stage.h"
#include "open_file.h"
#include "parallel_hash.h"
#include "scan_progress.h"

namespace kavo {
namespace {

using FileList = std::vector<const DuplicateFileRecord*>;

struct HashGroup {
    uint64_t hash = 0;
    FileList members;
};

// The items whose hash succeeded, grouped by hash: groups in order of first appearance,
// members in item order.
std::vector<HashGroup> group_by_hash(const FileList& items, const HashRun& run) {
    std::vector<HashGroup> groups;
    std::unordered_map<uint64_t, size_t> group_of_hash;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!run.succeeded[i]) continue;
        const auto [found, added] = group_of_hash.try_emplace(run.hashes[i], groups.size());
        if (added) groups.push_back(HashGroup{run.hashes[i], {}});
        groups[found->second].members.push_back(items[i]);
    }
    return groups;
}

// One scan's grouping after the metadata stage. Every step answers false when the scan is to
// end: on a cancel, or once maxGroups groups are found.
class GroupScan {
public:
    GroupScan(uint32_t maxGroups, uint32_t maxFilesPerGroup, const ContentAccess& access)
        : maxGroups_(maxGroups), maxFilesPerGroup_(maxFilesPerGroup), access_(access) {
        result_.reserve(128);
    }

    bool scan_bucket(uint64_t size, const std::vector<DuplicateFileRecord>& bucket) {
        if (bucket.size() < 2) return true;
        FileList files;
        files.reserve(bucket.size());
        for (const DuplicateFileRecord& file : bucket) files.push_back(&file);
        add_scan_total(files.size());
        const HashRun partial = run_parallel_hash(files, access_.partial_hash, true);
        if (duplicate_cancel_requested()) return false;
        for (const HashGroup& partial_group : group_by_hash(files, partial)) {
            const FileList& members = partial_group.members;
            if (members.size() < 2) continue;
            add_scan_total(members.size());
            const HashRun full = run_parallel_hash(members, access_.full_hash, true);
            if (duplicate_cancel_requested()) return false;
            for (const HashGroup& same_hash : group_by_hash(members, full)) {
                if (same_hash.members.size() < 2) continue;
                if (!add_clusters(size, same_hash.hash, same_hash.members)) return false;
            }
        }
        return true;
    }

    std::vector<DuplicateGroupRecord> take_result() { return std::move(result_); }

private:
    // Splits files of one full hash into byte-identical clusters: each file joins the first
    // cluster whose first member it equals, or starts a new one.
    bool add_clusters(uint64_t size, uint64_t hash, const FileList& same_hash) {
        std::vector<FileList> clusters;
        for (const DuplicateFileRecord* file : same_hash) {
            const auto joined =
                std::find_if(clusters.begin(), clusters.end(), [&](const FileList& c) {
                    return access_.files_equal(c.front()->path, file->path);
                });
            if (joined != clusters.end()) {
                joined->push_back(file);
            } else {
                clusters.push_back(FileList{file});
            }
        }
        for (const FileList& cluster : clusters) {
            if (cluster.size() < 2) continue;
            add_group(size, hash, cluster);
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
    const ContentAccess& access_;
    uint32_t sequence_ = 0;
    std::vector<DuplicateGroupRecord> result_;
};

// The sizes of the buckets, largest first, so that a scan stopped at maxGroups keeps the groups
// that can waste the most space.
std::vector<uint64_t> bucket_sizes(const SizeBuckets& buckets) {
    std::vector<uint64_t> sizes;
    sizes.reserve(buckets.size());
    for (const auto& [size, files] : buckets)
        if (files.size() >= 2) sizes.push_back(size);
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    return sizes;
}

void scan_groups(uint64_t minSize, const ContentAccess& access, GroupScan& scan) {
    const RecordStore snapshot = snapshot_index();
    add_scan_total(snapshot.size());
    const MetadataArrays arrays = run_metadata_stage(snapshot, minSize, access.read_metadata);
    if (duplicate_cancel_requested()) return;
    SizeBuckets buckets;
    if (!fill_size_buckets(snapshot, arrays, buckets)) return;
    for (const uint64_t size : bucket_sizes(buckets)) {
        if (duplicate_cancel_requested()) return;
        if (!scan.scan_bucket(size, buckets.at(size))) return;
    }
}

uint64_t wasted_bytes(const DuplicateGroupRecord& group) {
    return group.fileCount == 0 ? 0 : group.size * (group.fileCount - 1);
}

}  // namespace

std::vector<DuplicateGroupRecord> build_duplicate_groups(uint64_t minSize, uint32_t maxGroups,
                                                         uint32_t maxFilesPerGroup,
                                                         const ContentAccess& access) {
    GroupScan scan(maxGroups, maxFilesPerGroup, access);
    scan_groups(minSize, access, scan);
    release_read_buffers();
    if (!duplicate_cancel_requested())
        dup_scanned.store(dup_total.load(std::memory_order_relaxed), std::memory_order_relaxed);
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
