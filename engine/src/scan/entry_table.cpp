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
constexpr size_t kChunksPerThread = 8;

unsigned worker_count() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 4 : std::min(cores, 16u);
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
    for (unsigned i = 1; i < threads; ++i) {
        try {
            pool.emplace_back(run);
        } catch (const std::system_error&) {
            break;
        }
    }
    run();
    for (std::thread& thread : pool) thread.join();
}

}  // namespace

EntryTable::EntryTable(size_t entriesHint, size_t nameUnitsHint) {
    entries_.reserve(entriesHint);
    names_.reserve(nameUnitsHint);
    map_.reserve(entriesHint);
}

void EntryTable::add(uint64_t frn, uint64_t parentFrn, const unsigned char* nameBytes,
                     size_t nameUnits, bool isDirectory) {
    const size_t start = names_.size();
    if (start + nameUnits > UINT32_MAX || nameUnits > UINT16_MAX) throw std::bad_alloc();
    names_.resize(start + nameUnits);
    std::memcpy(names_.data() + start, nameBytes, 2 * nameUnits);
    map_.insert_or_assign(frn, static_cast<uint32_t>(entries_.size()));
    entries_.push_back(Entry{frn, parentFrn, static_cast<uint32_t>(start),
                             static_cast<uint16_t>(nameUnits), isDirectory});
}

void EntryTable::set_root(uint64_t rootFrn) {
    map_.insert_or_assign(rootFrn, static_cast<uint32_t>(entries_.size()));
    entries_.push_back(Entry{rootFrn, rootFrn, 0, 0, true});
}

DirectoryMap EntryTable::folder_map() const {
    DirectoryMap folders;
    size_t count = 0;
    for (const auto& [frn, at] : map_) count += entries_[at].isDirectory ? 1 : 0;
    folders.reserve(count);
    for (const auto& [frn, at] : map_) {
        const Entry& entry = entries_[at];
        if (entry.isDirectory)
            folders.emplace(frn, DirectoryNode{entry.parentFrn, std::u16string(name(entry)), true});
    }
    return folders;
}

// Folder paths are built first, on one thread, each once, into one text; the records' paths
// then in two parallel passes over the map's order: their lengths, then, at offsets summed from
// the lengths, the text itself.
class EntryTable::Builder {
public:
    Builder(const EntryTable& table, uint64_t rootFrn, const std::u16string& rootPath)
        : table_(table),
          rootFrn_(rootFrn),
          rootPath_(rootPath),
          size_(table.entries_.size(), kUnknown),
          start_(table.entries_.size(), 0) {}

    // Every folder in the map, and so every folder path the records need.
    void resolve_folders() {
        std::vector<uint32_t> chain;
        for (const auto& [frn, at] : table_.map_)
            if (table_.entries_[at].isDirectory) remember(at, chain);
    }

    // The base of a record's path: the entry whose remembered path it extends (the record's own
    // for a folder, its parent's for a file), or kNoSource when that is not remembered.
    // false when the record has no path.
    bool source_of(uint32_t at, uint32_t& source) const {
        const Entry& entry = table_.entries_[at];
        if (entry.isDirectory) {
            source = at;
        } else {
            const auto parent = table_.map_.find(entry.parentFrn);
            if (parent == table_.map_.end()) return false;
            source = parent->second;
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
            const auto parent = table_.map_.find(entry.parentFrn);
            if (parent == table_.map_.end()) return false;
            current = parent->second;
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
    // The climb of resolve_frn_path, remembering every level, failures included (a chain that
    // leaves the map or loops fails for every node on it).
    void remember(uint32_t at, std::vector<uint32_t>& chain) {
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
                start_[current] = static_cast<uint32_t>(text_.size());
                text_.append(rootPath_.data(), rootPath_.size());
                size_[current] = static_cast<uint32_t>(rootPath_.size());
                result = current;
                break;
            }
            size_[current] = kClimbing;
            chain.push_back(current);
            const auto parent = table_.map_.find(entry.parentFrn);
            if (parent == table_.map_.end()) break;
            current = parent->second;
        }
        if (result == kFailed) {
            for (const uint32_t link : chain) size_[link] = kFailed;
            return;
        }
        for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
            const uint32_t base = result;
            const size_t start = text_.size();
            if (start + size_[base] + 1 + table_.entries_[*link].nameUnits > UINT32_MAX)
                throw std::bad_alloc();
            text_.append(text_.data() + start_[base], size_[base]);
            if (size_[base] == 0 || text_[text_.size() - 1] != u'\\') text_.push_back(u'\\');
            const std::u16string_view own = table_.name(table_.entries_[*link]);
            text_.append(own.data(), own.size());
            start_[*link] = static_cast<uint32_t>(start);
            size_[*link] = static_cast<uint32_t>(text_.size() - start);
            result = *link;
        }
    }

    const EntryTable& table_;
    const uint64_t rootFrn_;
    const std::u16string& rootPath_;
    PageVector<uint32_t> size_;  // kUnknown, kFailed, kClimbing or the remembered path's size
    PageVector<uint32_t> start_;
    RawArray<char16_t> text_;
};

bool EntryTable::build(uint64_t rootFrn, const std::u16string& rootPath, bool includeFolders,
                       RecordStore& out, void* stop, bool (*stopped)(void*)) {
    PageVector<uint32_t> order;
    order.reserve(map_.size());
    for (const auto& [frn, at] : map_) {
        const Entry& entry = entries_[at];
        if (entry.nameUnits == 0 || (entry.isDirectory && !includeFolders)) continue;
        order.push_back(at);
    }
    Builder builder(*this, rootFrn, rootPath);
    builder.resolve_folders();
    if (stopped(stop)) return false;

    const unsigned threads = worker_count();
    const size_t chunk = std::max<size_t>(1024, order.size() / (threads * kChunksPerThread) + 1);
    const size_t chunks = (order.size() + chunk - 1) / chunk;
    // Per record: its path's length (0: no path) and the entry that gives its base.
    PageVector<uint32_t> lengths(order.size());
    PageVector<uint32_t> sources(order.size());
    struct Totals {
        size_t records = 0;
        size_t units = 0;
    };
    std::vector<Totals> totals(chunks + 1);
    for_each_chunk(chunks, threads, [&](size_t c) {
        Totals sum;
        std::u16string path;
        for (size_t k = c * chunk; k < std::min(order.size(), (c + 1) * chunk); ++k) {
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
        for (size_t k = c * chunk; k < std::min(order.size(), (c + 1) * chunk); ++k) {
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
