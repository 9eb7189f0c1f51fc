// The content stages of one scan (partial hash, full hash, byte comparison) as work for the
// scan's workers. The scan visits the buckets, the partial-hash groups and the full-hash groups
// one by one, as if each stage ran alone; meanwhile the workers are already reading ahead: the
// partial hashes of the buckets that follow, the full hashes of every partial-hash group found
// so far and the comparisons of every full-hash group. Every partial hash is in dup_total before
// the pipeline starts; a partial-hash group's full hashes, and the placing of its members into
// clusters, enter dup_total when the scan reaches that stage of the group, and dup_scanned as
// they are done but never before their run has started.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "content_access.h"
#include "duplicate_records.h"
#include "worker_threads.h"

namespace kavo {

using FileList = std::vector<const DuplicateFileRecord*>;

// One run's share of the progress counters.
struct RunProgress {
    bool started = false;
    uint64_t done_before_start = 0;
};

// Files of one full hash, split into clusters of byte-identical files.
struct SameHashGroup {
    uint64_t hash = 0;
    FileList members;
    RunProgress* progress = nullptr;  // its partial-hash group's clustering; one item a member
    std::vector<FileList> clusters;   // in the order they were made; valid once clustered
    bool clustered = false;

    // The clustering: each round compares the members left over with the earliest of them, which
    // starts the next cluster.
    std::vector<uint32_t> cluster_of;  // per member, once placed
    size_t comparing = 0;              // comparisons of the round still running
};

// Files of one partial hash (at least 2): one full-hash run.
struct PartialHashGroup {
    FileList members;
    RunProgress progress;    // the full hashes
    RunProgress clustering;  // the members of its same-hash groups, placed into clusters
    std::vector<SameHashGroup> same_hash;  // at least 2 members each; valid once hashed
    bool hashed = false;

    std::vector<uint64_t> hashes;  // per member, where succeeded is 1
    std::vector<uint8_t> succeeded;
    size_t unfinished = 0;
};

// The files of one size (at least 2): one partial-hash run.
struct BucketRun {
    uint64_t size = 0;
    size_t begin = 0, end = 0;             // of its files in the pipeline's list
    std::vector<PartialHashGroup> groups;  // at least 2 members each; valid once hashed
    bool hashed = false;

    size_t unfinished = 0;
};

class HashPipeline {
public:
    // `buckets` in visiting order, each with at least 2 files, kept alive by the caller. The
    // pool's workers run the pipeline until it is destroyed.
    HashPipeline(
        const std::vector<std::pair<uint64_t, const std::vector<DuplicateFileRecord>*>>& buckets,
        const ContentAccess& access, WorkerPool& pool);
    // Stops the workers and waits until the last of them has left.
    ~HashPipeline();
    HashPipeline(const HashPipeline&) = delete;
    HashPipeline& operator=(const HashPipeline&) = delete;

    std::vector<BucketRun>& buckets() { return buckets_; }

    // The scan reaching a run: adds its items to dup_total and counts those done already.
    void start(RunProgress& run, uint64_t items);
    // Hands a bucket's files to the workers unless they have them already.
    void start(size_t bucket);
    // Waits until the flag (one of the runs' hashed or clustered flags) is set or the scan is
    // cancelled; false when cancelled.
    bool wait(const bool& ready);
    // Lets the workers read ahead: the buckets that begin within 512 files past this one.
    void read_ahead_of(size_t bucket);

private:
    struct Task;
    void work();
    bool stopped() const;
    size_t files_waiting() const;
    bool take_queued(Task& task);
    bool take_files(Task& task);
    void run(Task& task);
    void finish(const Task& task);
    void finish_partial(size_t begin, size_t count);
    void finish_full(const Task& task);
    struct Comparison {
        SameHashGroup* group;
        size_t first, member;
    };
    void finish_comparison(const Comparison& comparison, bool equal);
    void start_round(SameHashGroup& group, size_t first);
    void place(SameHashGroup& group, size_t member, uint32_t cluster);
    void count_done(RunProgress& run, uint64_t items);
    bool has_work() const;

    const ContentAccess& access_;
    WorkerPool& pool_;
    std::vector<BucketRun> buckets_;
    FileList files_;                   // the partial-hash items, bucket after bucket
    std::vector<uint32_t> bucket_of_;  // per file
    std::vector<uint64_t> partial_hashes_;
    std::vector<uint8_t> partial_succeeded_;

    std::mutex mutex_;
    std::condition_variable work_ready_;  // for idle workers
    std::condition_variable progressed_;  // for the scan's thread
    std::atomic<size_t> next_file_{0};
    std::atomic<size_t> admitted_files_{0};  // files the workers may take
    size_t admitted_buckets_ = 0;
    struct FullItem {
        PartialHashGroup* group;
        size_t member;
    };
    std::deque<FullItem> full_queue_;
    std::deque<Comparison> comparisons_;
    size_t idle_ = 0;
    bool stopping_ = false;
    bool failed_ = false;  // a worker could not allocate
};

}  // namespace kavo
