#include "hash_pipeline.h"

#include <algorithm>
#include <new>
#include <unordered_map>

#include "scan_progress.h"

namespace kavo {
namespace {

constexpr uint32_t kUnplaced = UINT32_MAX;
// Partial-hash files handed out beyond the bucket the scan is at. Enough to keep every worker
// busy while the scan catches up; little wasted when the scan stops at maxGroups.
constexpr size_t kReadAhead = 512;

// Items taken at a time from `available` ones: files side by side cost a worker little more than
// one file alone, but two or more waiting files still go to at least two workers.
size_t lanes_for(size_t available) {
    return std::clamp<size_t>((available + 1) / 2, 1, kHashLanes);
}

// Groups the positions whose hash succeeded by hash, in order of first appearance, and calls
// `add(hash, positions)` for every group of at least 2.
template <typename Add>
void for_each_collision(size_t count, const uint64_t* hashes, const uint8_t* succeeded, Add add) {
    std::vector<std::pair<uint64_t, std::vector<size_t>>> groups;
    std::unordered_map<uint64_t, size_t> group_of_hash;
    for (size_t i = 0; i < count; ++i) {
        if (!succeeded[i]) continue;
        const auto [found, added] = group_of_hash.try_emplace(hashes[i], groups.size());
        if (added) groups.push_back({hashes[i], {}});
        groups[found->second].second.push_back(i);
    }
    for (const auto& [hash, positions] : groups)
        if (positions.size() >= 2) add(hash, positions);
}

}  // namespace

struct HashPipeline::Task {
    enum class Kind { partial, full, comparison } kind = Kind::partial;
    size_t begin = 0, count = 0;  // partial: files_[begin, begin + count)
    FullItem full[kHashLanes] = {};
    uint64_t hashes[kHashLanes] = {};
    uint8_t succeeded[kHashLanes] = {};
    Comparison comparison = {};
    bool equal = false;
};

HashPipeline::HashPipeline(
    const std::vector<std::pair<uint64_t, const std::vector<DuplicateFileRecord>*>>& buckets,
    const ContentAccess& access, WorkerPool& pool)
    : access_(access), pool_(pool) {
    size_t files = 0;
    for (const auto& [size, bucket] : buckets) files += bucket->size();
    files_.reserve(files);
    bucket_of_.reserve(files);
    buckets_.resize(buckets.size());
    for (size_t b = 0; b < buckets.size(); ++b) {
        BucketRun& run = buckets_[b];
        run.size = buckets[b].first;
        run.begin = files_.size();
        for (const DuplicateFileRecord& file : *buckets[b].second) {
            files_.push_back(&file);
            bucket_of_.push_back(static_cast<uint32_t>(b));
        }
        run.end = files_.size();
        run.unfinished = run.end - run.begin;
    }
    partial_hashes_.resize(files);
    partial_succeeded_.resize(files);

    pool_.start([this] { work(); });
    std::unique_lock hold(mutex_);
    // Every worker waits for work before the first bucket is handed out, so that they then take
    // it one after the other, as a run of its own would.
    progressed_.wait(hold, [this] { return idle_ == pool_.size(); });
}

HashPipeline::~HashPipeline() {
    {
        std::lock_guard hold(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    pool_.wait();
}

void HashPipeline::start(RunProgress& run, uint64_t items) {
    std::lock_guard hold(mutex_);
    add_scan_total(items);
    run.started = true;
    if (run.done_before_start != 0) count_scanned(run.done_before_start);
}

void HashPipeline::start(size_t bucket) {
    std::lock_guard hold(mutex_);
    if (admitted_buckets_ > bucket) return;
    admitted_buckets_ = bucket + 1;
    admitted_files_.store(buckets_[bucket].end, std::memory_order_release);
    work_ready_.notify_one();
}

void HashPipeline::count_done(RunProgress& run, uint64_t items) {
    if (run.started) {
        count_scanned(items);
    } else {
        run.done_before_start += items;
    }
}

bool HashPipeline::wait(const bool& ready) {
    std::unique_lock hold(mutex_);
    for (;;) {
        if (failed_) throw std::bad_alloc();
        if (duplicate_cancel_requested()) return false;
        if (ready) return true;
        Task task;
        // Without workers of its own, the scan's thread does the work itself.
        if (pool_.size() == 0 && !stopped() && (take_queued(task) || take_files(task))) {
            hold.unlock();
            run(task);
            hold.lock();
            finish(task);
        } else {
            progressed_.wait(hold);
        }
    }
}

void HashPipeline::read_ahead_of(size_t bucket) {
    std::lock_guard hold(mutex_);
    const size_t limit = buckets_[bucket].end + kReadAhead;
    const size_t before = admitted_buckets_;
    while (admitted_buckets_ < buckets_.size() && buckets_[admitted_buckets_].begin < limit)
        ++admitted_buckets_;
    if (admitted_buckets_ == before) return;
    admitted_files_.store(buckets_[admitted_buckets_ - 1].end, std::memory_order_release);
    work_ready_.notify_one();
}

size_t HashPipeline::files_waiting() const {
    return admitted_files_.load(std::memory_order_relaxed) -
           next_file_.load(std::memory_order_relaxed);
}

bool HashPipeline::has_work() const {
    return !comparisons_.empty() || !full_queue_.empty() || files_waiting() != 0;
}

bool HashPipeline::stopped() const { return stopping_ || failed_ || duplicate_cancel_requested(); }

// Later stages first: they belong to buckets the scan reaches sooner.
bool HashPipeline::take_queued(Task& task) {
    if (!comparisons_.empty()) {
        task.kind = Task::Kind::comparison;
        task.comparison = comparisons_.front();
        comparisons_.pop_front();
        return true;
    }
    if (!full_queue_.empty()) {
        task.kind = Task::Kind::full;
        task.count = std::min(lanes_for(full_queue_.size()), full_queue_.size());
        for (size_t i = 0; i < task.count; ++i) {
            task.full[i] = full_queue_.front();
            full_queue_.pop_front();
        }
        return true;
    }
    return false;
}

// Needs no lock: the files are handed out through one counter, as in a run of their own.
bool HashPipeline::take_files(Task& task) {
    size_t next = next_file_.load(std::memory_order_relaxed);
    for (;;) {
        if (duplicate_cancel_requested()) return false;
        const size_t admitted = admitted_files_.load(std::memory_order_acquire);
        if (next >= admitted) return false;
        const size_t count = lanes_for(admitted - next);
        if (next_file_.compare_exchange_weak(next, next + count, std::memory_order_relaxed)) {
            task.kind = Task::Kind::partial;
            task.begin = next;
            task.count = count;
            return true;
        }
    }
}

void HashPipeline::run(Task& task) {
    switch (task.kind) {
        case Task::Kind::partial:
            access_.partial_hash(&files_[task.begin], task.count, &partial_hashes_[task.begin],
                                 &partial_succeeded_[task.begin]);
            break;
        case Task::Kind::full: {
            const DuplicateFileRecord* files[kHashLanes];
            for (size_t i = 0; i < task.count; ++i)
                files[i] = task.full[i].group->members[task.full[i].member];
            access_.full_hash(files, task.count, task.hashes, task.succeeded);
            break;
        }
        case Task::Kind::comparison: {
            const FileList& members = task.comparison.group->members;
            task.equal = access_.files_equal(members[task.comparison.first]->path,
                                             members[task.comparison.member]->path);
            break;
        }
    }
}

void HashPipeline::finish(const Task& task) {
    switch (task.kind) {
        case Task::Kind::partial: finish_partial(task.begin, task.count); break;
        case Task::Kind::full: finish_full(task); break;
        case Task::Kind::comparison: finish_comparison(task.comparison, task.equal); break;
    }
}

void HashPipeline::work() {
    std::unique_lock hold(mutex_);
    while (!stopping_) {
        Task task;
        bool taken = false;
        if (!stopped() && take_queued(task)) {
            const bool more = has_work();
            hold.unlock();
            if (more) work_ready_.notify_one();  // whoever takes work wakes the next worker
            taken = true;
        } else if (!stopped() && files_waiting() != 0) {
            // The next worker is woken before the files are taken, so that nothing stands
            // between taking them and hashing them: a cancel that comes during the hash of a
            // run's first files is seen before its later files are taken.
            const size_t waiting = files_waiting();
            if (waiting > lanes_for(waiting)) work_ready_.notify_one();
            hold.unlock();
            taken = take_files(task);
            if (!taken) {
                hold.lock();
                continue;
            }
        }
        if (!taken) {
            ++idle_;
            progressed_.notify_all();  // the scan may be waiting for all workers, or for a cancel
            work_ready_.wait(hold);
            --idle_;
            continue;
        }
        try {
            run(task);
            hold.lock();
            finish(task);
        } catch (const std::bad_alloc&) {
            if (!hold.owns_lock()) hold.lock();
            failed_ = true;
            progressed_.notify_all();
        }
    }
}

void HashPipeline::finish_partial(size_t begin, size_t count) {
    for (size_t i = begin; i < begin + count;) {
        BucketRun& bucket = buckets_[bucket_of_[i]];
        const size_t done = std::min(begin + count, bucket.end) - i;
        i += done;
        count_scanned(done);
        bucket.unfinished -= done;
        if (bucket.unfinished != 0) continue;

        for_each_collision(bucket.end - bucket.begin, &partial_hashes_[bucket.begin],
                           &partial_succeeded_[bucket.begin],
                           [&](uint64_t, const std::vector<size_t>& positions) {
                               PartialHashGroup& group = bucket.groups.emplace_back();
                               for (const size_t p : positions)
                                   group.members.push_back(files_[bucket.begin + p]);
                               group.hashes.resize(positions.size());
                               group.succeeded.resize(positions.size());
                               group.unfinished = positions.size();
                           });
        for (PartialHashGroup& group : bucket.groups)
            for (size_t m = 0; m < group.members.size(); ++m) full_queue_.push_back({&group, m});
        bucket.hashed = true;
        progressed_.notify_all();
        if (!bucket.groups.empty()) work_ready_.notify_one();
    }
}

void HashPipeline::finish_full(const Task& task) {
    for (size_t i = 0; i < task.count; ++i) {
        PartialHashGroup& group = *task.full[i].group;
        const size_t member = task.full[i].member;
        if (task.succeeded[i]) {
            group.hashes[member] = task.hashes[i];
            group.succeeded[member] = 1;
        }
        count_done(group.progress, 1);
        if (--group.unfinished != 0) continue;

        for_each_collision(group.members.size(), group.hashes.data(), group.succeeded.data(),
                           [&](uint64_t hash, const std::vector<size_t>& positions) {
                               SameHashGroup& same = group.same_hash.emplace_back();
                               same.hash = hash;
                               same.progress = &group.clustering;
                               for (const size_t p : positions)
                                   same.members.push_back(group.members[p]);
                               same.cluster_of.assign(positions.size(), kUnplaced);
                           });
        for (SameHashGroup& same : group.same_hash) start_round(same, 0);
        group.hashed = true;
        progressed_.notify_all();
    }
}

void HashPipeline::finish_comparison(const Comparison& comparison, bool equal) {
    SameHashGroup& group = *comparison.group;
    if (equal) place(group, comparison.member, group.cluster_of[comparison.first]);
    if (--group.comparing == 0) start_round(group, comparison.first + 1);
}

// Member `first`, the earliest left over, starts a cluster and is compared with every later one
// left over; past the last member, the clusters are complete. So each member meets the first
// members of the clusters made before it, in order, until one compares equal.
void HashPipeline::start_round(SameHashGroup& group, size_t first) {
    for (; first < group.members.size(); ++first) {
        if (group.cluster_of[first] != kUnplaced) continue;
        place(group, first, static_cast<uint32_t>(group.clusters.size()));
        group.clusters.emplace_back();
        for (size_t m = first + 1; m < group.members.size(); ++m) {
            if (group.cluster_of[m] != kUnplaced) continue;
            comparisons_.push_back({&group, first, m});
            ++group.comparing;
        }
        if (group.comparing != 0) {
            work_ready_.notify_one();
            return;
        }
    }
    for (size_t m = 0; m < group.members.size(); ++m)
        group.clusters[group.cluster_of[m]].push_back(group.members[m]);
    group.clustered = true;
    progressed_.notify_all();
}

void HashPipeline::place(SameHashGroup& group, size_t member, uint32_t cluster) {
    group.cluster_of[member] = cluster;
    count_done(*group.progress, 1);
}

}  // namespace kavo
