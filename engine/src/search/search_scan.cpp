#include "search_scan.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <shared_mutex>

#include "../core/state.h"
#include "../index/index_store.h"
#include "cheap_pass.h"
#include "content_search.h"
#include "file_metadata.h"
#include "look_ahead.h"
#include "record_names.h"

namespace kavo {
namespace {

// Candidates decided ahead of the search's thread, at most. Verdicts are taken in index order,
// so while one thread reads a large file the others go on only within the window: for content,
// it holds enough files per thread that they outlast the read of a file of several megabytes.
constexpr size_t kContentWindowPerThread = 512;
constexpr size_t kMetadataWindow = 4096;
// A search with fewer candidates than this for the disk decides them all on its own thread.
constexpr size_t kMetadataEagerAfter = 32;

// In the plain order without filters, every candidate is a hit unless its metadata read drops
// it: a window beyond the limit would only read metadata nobody asked for. A dropped candidate
// frees its slot for the next one.
size_t look_ahead_window(const SearchPlan& plan, unsigned workers) {
    if (plan.query.hasContent) return kContentWindowPerThread * (workers + 1);
    if (plan.balanced || plan.filters()) return kMetadataWindow;
    return std::min<size_t>(kMetadataWindow, plan.limit);
}

// The tests that touch the disk, in order, for a record that passed the cheap ones; fills `hit`.
// `stop` ends a content test early once the search needs no more verdicts.
Verdict settle_record(const FileRecord& record, const SearchPlan& plan, SearchHit& hit,
                      const std::atomic<bool>& stop) {
    if (superseded(search_generation, plan.generation)) return Verdict::Superseded;
    std::u16string path(record.path);
    bool have_metadata = false;
    if (plan.filters()) {
        if (!read_file_metadata(path, hit.size, hit.createdUnix, hit.modifiedUnix))
            return Verdict::Skip;
        if (hit.size < plan.minSize || hit.size > plan.maxSize) return Verdict::Skip;
        if (hit.createdUnix < plan.minCreatedUnix || hit.createdUnix > plan.maxCreatedUnix)
            return Verdict::Skip;
        have_metadata = true;
    }
    if (plan.query.hasContent) {
        if (record.isDirectory) return Verdict::Skip;
        if (!content_matches(path, plan.content, plan.query.contentMode,
                             ContentStop{plan.generation, &stop}))
            return superseded(search_generation, plan.generation) ? Verdict::Superseded
                                                                  : Verdict::Skip;
    }
    if (!have_metadata && !read_file_metadata(path, hit.size, hit.createdUnix, hit.modifiedUnix)) {
        if (metadata_error_drops_hit(os::get_last_error())) return Verdict::Skip;
        hit.size = 0;
        hit.createdUnix = 0;
        hit.modifiedUnix = 0;
    }
    hit.name = record_name(path);
    hit.path = std::move(path);
    hit.extension = record_extension(record);
    hit.isDirectory = record.isDirectory;
    return Verdict::Hit;
}

// Hits grouped by drive, keys in the order first seen, each group in index order.
class DriveBuckets {
public:
    void add(SearchHit&& hit) {
        const char16_t key = bucket_key(hit.path);
        if (slot_of_[key] == 0) {
            buckets_.emplace_back();
            buckets_.back().reserve(128);
            slot_of_[key] = buckets_.size();
        }
        buckets_[slot_of_[key] - 1].push_back(std::move(hit));
    }

    // One hit from each bucket in turn until `limit`; nullopt when superseded between passes.
    std::optional<std::vector<SearchHit>> take_round_robin(uint32_t limit, uint64_t generation) {
        std::vector<SearchHit> out;
        out.reserve(limit);
        std::vector<size_t> cursor(buckets_.size(), 0);
        bool took = true;
        while (out.size() < limit && took) {
            if (superseded(search_generation, generation)) return std::nullopt;
            took = false;
            for (size_t b = 0; b < buckets_.size() && out.size() < limit; ++b) {
                if (cursor[b] == buckets_[b].size()) continue;
                out.push_back(std::move(buckets_[b][cursor[b]++]));
                took = true;
            }
        }
        return out;
    }

private:
    std::array<size_t, 128> slot_of_{};  // bucket keys are ASCII; 0 means not seen yet
    std::vector<std::vector<SearchHit>> buckets_;
};

}  // namespace

char16_t bucket_key(std::u16string_view path) {
    if (path.size() >= 2 && path[1] == u':') {
        char16_t letter = path[0];
        // The only units outside a..z whose upper case is a letter A..Z.
        if (letter == u'\u0131') letter = u'I';
        if (letter == u'\u017F') letter = u'S';
        if (letter >= u'a' && letter <= u'z') letter = static_cast<char16_t>(letter - u'a' + u'A');
        if (letter >= u'A' && letter <= u'Z') return letter;
    }
    if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') return u'#';
    return u'?';
}

std::optional<std::vector<SearchHit>> run_search(const SearchPlan& plan) {
    std::vector<SearchHit> hits;
    DriveBuckets buckets;
    if (!plan.balanced) hits.reserve(plan.limit);
    {
        std::shared_lock<IndexLock> lock(index_lock);
        CheapPass pass(index_records, plan.cheap, plan.generation);
        // Content tests are slow from the first record on; metadata reads only add up over many.
        const bool content = plan.query.hasContent;
        const unsigned workers = CheapPass::default_workers();
        LookAhead ahead(
            pass,
            [&plan](size_t at, SearchHit& hit, const std::atomic<bool>& stop) {
                return settle_record(index_records[at], plan, hit, stop);
            },
            look_ahead_window(plan, workers), workers, content ? 0 : kMetadataEagerAfter);
        size_t position = 0;
        Verdict verdict = Verdict::Skip;
        SearchHit hit;
        while (ahead.next(position, verdict, hit)) {
            // Decided ahead, but the search still gives up as soon as it is superseded.
            if (verdict == Verdict::Superseded || superseded(search_generation, plan.generation))
                return std::nullopt;
            if (verdict == Verdict::Skip) continue;
            if (plan.balanced) {
                buckets.add(std::move(hit));
            } else {
                hits.push_back(std::move(hit));
                if (hits.size() == plan.limit) return hits;
            }
        }
        if (pass.superseded()) return std::nullopt;
    }
    if (plan.balanced) return buckets.take_round_robin(plan.limit, plan.generation);
    return hits;
}

}  // namespace kavo
