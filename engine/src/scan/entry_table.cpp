#include "entry_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace kavo {
namespace {

constexpr uint32_t kUnknown = 0;
constexpr uint32_t kFailed = UINT32_MAX;
constexpr uint32_t kClimbing = UINT32_MAX - 1;
constexpr uint32_t kNoSource = UINT32_MAX;
constexpr uint32_t kMissing = UINT32_MAX;
constexpr uint32_t kFolder = uint32_t{1} << 31;
constexpr size_t kShards = 32;
constexpr size_t kChunksPerThread = 8;

unsigned worker_count() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 4 : std::min(cores, 16u);
}

// A shard by a mix of its own, so that the keys of one shard still spread over its map's hash.
size_t shard_of(uint64_t frn) {
    frn ^= frn >> 33;
    frn *= 0xff51afd7ed558ccdULL;
    frn ^= frn >> 33;
    return static_cast<size_t>(frn % kShards);
}

// Runs work(chunk) for every chunk below `chunks` on up to `threads` threads, the caller's among
// them; fewer threads when the system gives none.
template <typename Work>
void for_each_chunk(size_t chunks, unsigned threads, Work work) {
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (size_t chunk; (chunk = next.fetch_add(1, std::memory_order_relaxed)) < chunks;)
            work(chunk);
    };
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < std::min<size_t>(threads, chunks); ++i) {
        try {
            pool.emplace_back(run);
        } catch (const std::system_error&) {
            break;
        }
    }
    run();
    for (std::thread& thread : pool) thread.join();
}

// [begin, end) of chunk c when n items are cut into chunks of `size`.
struct Span {
    size_t begin;
    size_t end;
};
Span span_of(size_t c, size_t size, size_t n) { return {c * size, std::min(n, (c + 1) * size)}; }

}  // namespace

EntryTable::EntryTable(size_t entriesHint, size_t nameUnitsHint) {
    entries_.reserve(entriesHint);
    names_.reserve(nameUnitsHint);
}

void EntryTable::add(uint64_t frn, uint64_t parentFrn, const unsigned char* nameBytes,
                     size_t nameUnits, bool isDirectory) {
    const size_t start = names_.size();
    if (start + nameUnits > UINT32_MAX || nameUnits > UINT16_MAX || entries_.size() >= kFolder)
        throw std::bad_alloc();
    names_.resize(start + nameUnits);
    std::memcpy(names_.data() + start, nameBytes, 2 * nameUnits);
    entries_.push_back(Entry{frn, parentFrn, static_cast<uint32_t>(start),
                             static_cast<uint16_t>(nameUnits), isDirectory});
}

void EntryTable::set_root(uint64_t rootFrn) {
    entries_.push_back(Entry{rootFrn, rootFrn, 0, 0, true});
}

// Each shard takes its entries in their order, so that a later entry of an frn replaces the
// earlier: positions are sorted into shards by a parallel counting sort first.
void EntryTable::make_map(unsigned threads) {
    const size_t n = entries_.size();
    const size_t chunk = std::max<size_t>(4096, n / (threads * kChunksPerThread) + 1);
    const size_t chunks = (n + chunk - 1) / chunk;
    // counts[c * kShards + s]: entries of chunk c in shard s, then where they go.
    std::vector<size_t> counts(chunks * kShards + 1, 0);
    for_each_chunk(chunks, threads, [&](size_t c) {
        const Span part = span_of(c, chunk, n);
        for (size_t i = part.begin; i < part.end; ++i)
            ++counts[c * kShards + shard_of(entries_[i].frn)];
    });
    std::vector<size_t> firsts(kShards + 1, 0);
    size_t at = 0;
    for (size_t s = 0; s < kShards; ++s) {
        firsts[s] = at;
        for (size_t c = 0; c < chunks; ++c) {
            const size_t count = counts[c * kShards + s];
            counts[c * kShards + s] = at;
            at += count;
        }
    }
    firsts[kShards] = at;
    RawArray<uint32_t> sorted;
    sorted.resize(n);
    for_each_chunk(chunks, threads, [&](size_t c) {
        const Span part = span_of(c, chunk, n);
        for (size_t i = part.begin; i < part.end; ++i)
            sorted[counts[c * kShards + shard_of(entries_[i].frn)]++] = static_cast<uint32_t>(i);
    });
    shards_.assign(kShards, Shard());
    for_each_chunk(kShards, threads, [&](size_t s) {
        Shard& shard = shards_[s];
        shard.reserve(firsts[s + 1] - firsts[s]);
        for (size_t k = firsts[s]; k < firsts[s + 1]; ++k) {
            const Entry& entry = entries_[sorted[k]];
            shard.insert_or_assign(entry.frn, sorted[k] | (entry.isDirectory ? kFolder : 0));
        }
    });
}

uint32_t EntryTable::find(uint64_t frn) const {
    const Shard& shard = shards_[shard_of(frn)];
    const auto found = shard.find(frn);
    return found == shard.end() ? kMissing : found->second;
}

DirectoryMap EntryTable::folder_map() const {
    DirectoryMap folders;
    size_t count = 0;
    for (const Shard& shard : shards_)
        for (const auto& [frn, value] : shard) count += (value & kFolder) != 0 ? 1 : 0;
    folders.reserve(count);
    for (const Shard& shard : shards_) {
        for (const auto& [frn, value] : shard) {
            if ((value & kFolder) == 0) continue;
            const Entry& entry = entries_[value & ~kFolder];
            folders.emplace(frn, DirectoryNode{entry.parentFrn, std::u16string(name(entry)), true});
        }
    }
    return folders;
}

// Folder paths are built first, each once, into one text: a climb on one thread gives every
// folder its path's length, parents before children, then the text is written on all threads,
// each path from its own name back to the root. The records' paths then in two parallel passes
// over the map's order: their lengths, then, at offsets summed from the lengths, the text.
class EntryTable::Builder {
public:
    Builder(const EntryTable& table, uint64_t rootFrn, const std::u16string& rootPath)
        : table_(table),
          rootFrn_(rootFrn),
          rootPath_(rootPath),
          size_(table.entries_.size(), kUnknown) {
        start_.resize(table.entries_.size());
        parent_.resize(table.entries_.size());
    }

    // Every folder in the map, and so every folder path the records need.
    void resolve_folders(unsigned threads) {
        std::vector<uint32_t> chain;
        for (const Shard& shard : table_.shards_)
            for (const auto& [frn, value] : shard)
                if ((value & kFolder) != 0) measure(value & ~kFolder, chain);
        size_t units = 0;
        for (const uint32_t at : remembered_) {
            start_[at] = static_cast<uint32_t>(units);
            units += size_[at];
            if (units > UINT32_MAX) throw std::bad_alloc();
        }
        text_.resize(units);
        const size_t n = remembered_.size();
        const size_t chunk = std::max<size_t>(1024, n / (threads * kChunksPerThread) + 1);
        for_each_chunk((n + chunk - 1) / chunk, threads, [&](size_t c) {
            const Span part = span_of(c, chunk, n);
            for (size_t k = part.begin; k < part.end; ++k) write(remembered_[k]);
        });
    }

    // The base of a record's path: the entry whose remembered path it extends (the record's own
    // for a folder, its parent's for a file), or kNoSource when that is not remembered.
    // false when the record has no path.
    bool source_of(uint32_t at, uint32_t& source) const {
        const Entry& entry = table_.entries_[at];
        if (entry.isDirectory) {
            source = at;
        } else {
            const uint32_t parent = table_.find(entry.parentFrn);
            if (parent == kMissing) return false;
            source = parent & ~kFolder;
        }
        const uint32_t size = size_[source];
        if (size == kFailed) return false;
        if (size == kUnknown) source = kNoSource;
        return true;
    }

    size_t remembered_size(uint32_t source) const { return size_[source]; }
    std::u16string_view remembered(uint32_t source) const {
        return {text_.data() + start_[source], size_[source]};
    }

    // The path of an entry that resolve_folders did not reach (a chain through a file's node),
    // built without remembering anything; false when it has none.
    bool climb(uint32_t at, std::u16string& path) const {
        std::vector<uint32_t> chain;
        std::unordered_set<uint32_t> visiting;
        std::u16string_view base;
        for (uint32_t current = at;;) {
            const Entry& entry = table_.entries_[current];
            if (size_[current] == kFailed) return false;
            if (size_[current] != kUnknown) {
                base = remembered(current);
                break;
            }
            if (entry.frn == rootFrn_) {
                base = rootPath_;
                break;
            }
            if (!visiting.insert(current).second) return false;
            chain.push_back(current);
            const uint32_t parent = table_.find(entry.parentFrn);
            if (parent == kMissing) return false;
            current = parent & ~kFolder;
        }
        path.assign(base);
        for (auto link = chain.rbegin(); link != chain.rend(); ++link)
            join(path, table_.name(table_.entries_[*link]));
        return true;
    }

    static void join(std::u16string& path, std::u16string_view name) {
        if (!path.empty() && path.back() != u'\\') path.push_back(u'\\');
        path.append(name);
    }

private:
    // Whether a name follows the remembered path of `at` after a backslash: unless that path is
    // empty or already ends with one.
    bool separated(uint32_t at) const {
        if (size_[at] == 0) return false;
        if (at == root_) return rootPath_.back() != u'\\';
        return table_.name(table_.entries_[at]).back() != u'\\';
    }

    // The climb of resolve_frn_path, remembering every level's length and parent, failures
    // included (a chain that leaves the map or loops fails for every node on it).
    void measure(uint32_t at, std::vector<uint32_t>& chain) {
        chain.clear();
        uint32_t result = kFailed;
        uint32_t current = at;
        for (;;) {
            const uint32_t size = size_[current];
            if (size == kFailed || size == kClimbing) break;
            if (size != kUnknown) {
                result = current;
                break;
            }
            const Entry& entry = table_.entries_[current];
            if (entry.frn == rootFrn_) {
                root_ = current;
                size_[current] = static_cast<uint32_t>(rootPath_.size());
                remembered_.push_back(current);
                result = current;
                break;
            }
            size_[current] = kClimbing;
            chain.push_back(current);
            const uint32_t parent = table_.find(entry.parentFrn);
            if (parent == kMissing) break;
            current = parent & ~kFolder;
        }
        if (result == kFailed) {
            for (const uint32_t link : chain) size_[link] = kFailed;
            return;
        }
        for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
            const size_t size = size_t{size_[result]} + (separated(result) ? 1 : 0) +
                                table_.entries_[*link].nameUnits;
            if (size >= kClimbing) throw std::bad_alloc();
            size_[*link] = static_cast<uint32_t>(size);
            parent_[*link] = result;
            remembered_.push_back(*link);
            result = *link;
        }
    }

    void write(uint32_t at) {
        char16_t* const begin = text_.data() + start_[at];
        char16_t* end = begin + size_[at];
        for (uint32_t current = at; current != root_;) {
            const std::u16string_view own = table_.name(table_.entries_[current]);
            end -= own.size();
            std::memcpy(end, own.data(), 2 * own.size());
            current = parent_[current];
            if (separated(current)) *--end = u'\\';
        }
        std::memcpy(begin, rootPath_.data(), 2 * rootPath_.size());
    }

    const EntryTable& table_;
    const uint64_t rootFrn_;
    const std::u16string& rootPath_;
    PageVector<uint32_t> size_;  // kUnknown, kFailed, kClimbing or the remembered path's size
    RawArray<uint32_t> start_;
    RawArray<uint32_t> parent_;         // the entry a remembered path extends
    std::vector<uint32_t> remembered_;  // parents before children
    uint32_t root_ = kMissing;
    RawArray<char16_t> text_;
};

bool EntryTable::build(uint64_t rootFrn, const std::u16string& rootPath, bool includeFolders,
                       RecordStore& out, void* stop, bool (*stopped)(void*)) {
    const unsigned threads = worker_count();
    make_map(threads);
    if (stopped(stop)) return false;

    // The records' entries in the map's order, shard after shard.
    std::vector<size_t> firsts(kShards + 1, 0);
    const auto recorded = [&](uint32_t value) {
        if ((value & kFolder) == 0) return true;
        return includeFolders && entries_[value & ~kFolder].nameUnits != 0;
    };
    for_each_chunk(kShards, threads, [&](size_t s) {
        size_t count = 0;
        for (const auto& [frn, value] : shards_[s]) count += recorded(value) ? 1 : 0;
        firsts[s + 1] = count;
    });
    for (size_t s = 1; s <= kShards; ++s) firsts[s] += firsts[s - 1];
    RawArray<uint32_t> order;
    order.resize(firsts[kShards]);
    for_each_chunk(kShards, threads, [&](size_t s) {
        size_t k = firsts[s];
        for (const auto& [frn, value] : shards_[s])
            if (recorded(value)) order[k++] = value & ~kFolder;
    });

    Builder builder(*this, rootFrn, rootPath);
    builder.resolve_folders(threads);
    if (stopped(stop)) return false;

    const size_t chunk = std::max<size_t>(1024, order.size() / (threads * kChunksPerThread) + 1);
    const size_t chunks = (order.size() + chunk - 1) / chunk;
    // Per record: its path's length (0: no path) and the entry that gives its base.
    RawArray<uint32_t> lengths;
    lengths.resize(order.size());
    RawArray<uint32_t> sources;
    sources.resize(order.size());
    struct Totals {
        size_t records = 0;
        size_t units = 0;
    };
    std::vector<Totals> totals(chunks + 1);
    for_each_chunk(chunks, threads, [&](size_t c) {
        Totals sum;
        std::u16string path;
        const Span part = span_of(c, chunk, order.size());
        for (size_t k = part.begin; k < part.end; ++k) {
            const Entry& entry = entries_[order[k]];
            uint32_t source = 0;
            size_t length = 0;
            if (!builder.source_of(order[k], source)) {
                lengths[k] = 0;
                continue;
            }
            if (source == kNoSource) {
                if (!builder.climb(order[k], path)) {
                    lengths[k] = 0;
                    continue;
                }
                length = path.size();
            } else {
                length = builder.remembered_size(source);
                if (!entry.isDirectory) {
                    const std::u16string_view base = builder.remembered(source);
                    length += (base.empty() || base.back() != u'\\' ? 1 : 0) + entry.nameUnits;
                }
            }
            lengths[k] = static_cast<uint32_t>(length);
            sources[k] = source;
            ++sum.records;
            sum.units += length;
        }
        totals[c + 1] = sum;
    });
    if (stopped(stop)) return false;
    for (size_t c = 1; c <= chunks; ++c) {
        totals[c].records += totals[c - 1].records;
        totals[c].units += totals[c - 1].units;
    }
    out.allocate(totals[chunks].records, totals[chunks].units);
    char16_t* const text = out.text_data();
    for_each_chunk(chunks, threads, [&](size_t c) {
        size_t row = totals[c].records;
        size_t at = totals[c].units;
        std::u16string path;
        const Span part = span_of(c, chunk, order.size());
        for (size_t k = part.begin; k < part.end; ++k) {
            if (lengths[k] == 0) continue;
            const Entry& entry = entries_[order[k]];
            std::u16string_view written;
            if (sources[k] == kNoSource) {
                builder.climb(order[k], path);
                written = path;
            } else if (entry.isDirectory) {
                written = builder.remembered(sources[k]);
            } else {
                const std::u16string_view base = builder.remembered(sources[k]);
                std::memcpy(text + at, base.data(), 2 * base.size());
                size_t end = at + base.size();
                if (base.empty() || base.back() != u'\\') text[end++] = u'\\';
                std::memcpy(text + end, names_.data() + entry.nameStart, 2 * entry.nameUnits);
            }
            if (!written.empty()) std::memcpy(text + at, written.data(), 2 * written.size());
            out.set_row(row++,
                        RecordStore::Row{entry.frn, entry.parentFrn, static_cast<uint32_t>(at),
                                         lengths[k], entry.isDirectory ? 1u : 0u});
            at += lengths[k];
        }
    });
    return true;
}

}  // namespace kavo
