// The one in-memory index: records, the frn position map, the directory map and the volume root.
// Searches read index_records alone, under index_lock shared; everything else is the writers'.
// No operation here takes index_lock: callers hold it as each one says.
#pragma once

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "../../os/os.h"
#include "folder_tree.h"
#include "index_lock.h"
#include "page_memory.h"
#include "position_shift.h"
#include "record_store.h"

namespace kavo {

// A folder's name in one heap block, its length in front: a pointer wide, where a string is four
// times that, in a map with a node for every folder.
class NodeName {
public:
    NodeName() = default;
    NodeName(std::u16string_view name) { assign(name); }
    NodeName(const std::u16string& name) : NodeName(std::u16string_view(name)) {}
    NodeName(const char16_t* name) : NodeName(std::u16string_view(name)) {}
    NodeName(const NodeName& other) : NodeName(other.view()) {}
    NodeName(NodeName&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    NodeName& operator=(const NodeName& other) {
        if (this != &other) NodeName(other).swap(*this);
        return *this;
    }
    NodeName& operator=(NodeName&& other) noexcept {
        NodeName(std::move(other)).swap(*this);
        return *this;
    }
    ~NodeName() { delete[] block_; }

    size_t size() const {
        if (block_ == nullptr) return 0;
        uint32_t size = 0;
        std::memcpy(&size, block_, sizeof size);
        return size;
    }
    bool empty() const { return size() == 0; }
    std::u16string_view view() const { return {block_ == nullptr ? u"" : block_ + 2, size()}; }
    operator std::u16string_view() const { return view(); }
    friend bool operator==(const NodeName& a, std::u16string_view b) { return a.view() == b; }
    void swap(NodeName& other) noexcept { std::swap(block_, other.block_); }

private:
    void assign(std::u16string_view name) {
        if (name.empty()) return;
        if (name.size() > UINT32_MAX) throw std::length_error("name too long");
        const uint32_t size = static_cast<uint32_t>(name.size());
        block_ = new char16_t[2 + name.size()];
        std::memcpy(block_, &size, sizeof size);
        std::memcpy(block_ + 2, name.data(), name.size() * sizeof(char16_t));
    }

    char16_t* block_ = nullptr;  // the length in the first two units, then the name
};

struct DirectoryNode {
    uint64_t parentFrn = 0;
    NodeName name;
    bool isDirectory = false;
};

using DirectoryMap =
    boost::unordered_flat_map<uint64_t, DirectoryNode, boost::hash<uint64_t>,
                              std::equal_to<uint64_t>,
                              PageAllocator<std::pair<const uint64_t, DirectoryNode>>>;

// The result of one volume scan (master file table or directory walk).
struct VolumeScan {
    RecordStore records;
    DirectoryMap dirMap;
    uint64_t rootFrn = 0;
    std::u16string rootPath;
    uint64_t journalId = 0;
    int64_t nextUsn = 0;
    bool journalActive = false;
};

// The map from frn to the position of a record in a record store. It keeps only positions and
// finds a position's frn in the store, so the store must hold every position it maps, with the
// frn it was set for.
class FrnIndex {
public:
    static constexpr size_t npos = SIZE_MAX;

    explicit FrnIndex(const RecordStore& records)
        : positions_(0, Hash{&records}, Equal{&records}, PageAllocator<uint32_t>()) {}

    size_t size() const { return positions_.size(); }
    bool empty() const { return positions_.empty(); }
    void clear() { positions_.clear(); }
    void reserve(size_t count) { positions_.reserve(count); }
    // The entries it takes before it grows.
    size_t spare() const { return positions_.max_load() - positions_.size(); }
    bool contains(uint64_t frn) const { return positions_.contains(Frn{frn}); }
    // The position of frn, or npos.
    size_t find(uint64_t frn) const {
        const auto found = positions_.find(Frn{frn});
        return found == positions_.end() ? npos : *found;
    }
    size_t at(uint64_t frn) const {
        const size_t position = find(frn);
        if (position == npos) throw std::out_of_range("frn not indexed");
        return position;
    }
    // Maps the frn of the record at `position` to it, in place of any earlier position.
    void set(size_t position);
    void erase(uint64_t frn) { positions_.erase(Frn{frn}); }
    // The records that `shift` drops have no entry; the others have closed up in the store.
    void close_up(const PositionShift& shift);

private:
    struct Frn {
        uint64_t value;
    };
    struct Hash {
        using is_transparent = void;
        const RecordStore* records;
        size_t operator()(Frn frn) const { return std::hash<uint64_t>{}(frn.value); }
        size_t operator()(uint32_t position) const { return (*this)(Frn{frn_of(position)}); }
        uint64_t frn_of(uint32_t position) const { return records->row(position).frn; }
    };
    struct Equal {
        using is_transparent = void;
        const RecordStore* records;
        uint64_t frn_of(uint32_t position) const { return records->row(position).frn; }
        bool operator()(uint32_t a, uint32_t b) const { return frn_of(a) == frn_of(b); }
        bool operator()(Frn a, uint32_t b) const { return a.value == frn_of(b); }
        bool operator()(uint32_t a, Frn b) const { return frn_of(a) == b.value; }
    };

    boost::unordered_flat_set<uint32_t, Hash, Equal, PageAllocator<uint32_t>> positions_;
};

inline RecordStore index_records;
inline FrnIndex frn_index{index_records};
inline DirectoryMap dir_map;
inline uint64_t root_frn = 0;
inline std::u16string volume_root;
inline IndexLock index_lock;
// The children of every folder of index_records and dir_map.
inline FolderTree folder_tree;

// What changes the index runs under index_lock whole unless it takes an IndexWriters: then the
// caller holds the writers' half alone, and the searches are kept out only while what they read
// changes.
void install_volume_scan(VolumeScan&& scan);
// Searches are kept out only while the records change places; `scan` is left with the old index,
// to be freed after the lock.
void install_volume_scan_beside_searches(IndexWriters& writers, VolumeScan& scan);
// Replaces the index by the records of several drives: no directory map, no root.
void install_drives(RecordStore&& records);
void rebuild_frn_index();
void rebuild_folder_tree();
void upsert_record(uint64_t frn, uint64_t parentFrn, std::u16string&& path, bool isDirectory);
void remove_record_by_frn(uint64_t frn);
// Removes the record at `position` the way remove_record_by_frn does; its frn's entry goes only
// when it names this position (frns repeat in an index of all drives).
void remove_record_at(size_t position);
// Removes the records whose path is the prefix or lies under it (one pass over the index), the
// way remove_subtree_records does.
void remove_records_under(const std::u16string& prefix);
// Removes the record of folder frn and every record beneath it, found through folder_tree; the
// others keep their order. The records stay where they were, without an frn entry or a place in
// folder_tree, until the removals settle (a search that meets one finds no file at its path):
// removing changes nothing that searches read; settling does.
void remove_subtree_records(uint64_t frn);
void remove_directory_nodes(uint64_t frn);
// Every change of dir_map goes through these two, which keep folder_tree in step.
void set_directory_node(uint64_t frn, DirectoryNode&& node);
void erase_directory_node(uint64_t frn);
// The frn of the folder node at `path` (case ignored) through folder_tree, or 0.
uint64_t folder_at_path(std::u16string_view path);
bool path_is_under(std::u16string_view path, std::u16string_view prefix);
// Rewrites the paths of folder frn and the records beneath it, until `until` has passed; answers
// whether it finished. A timed rename also stops where the path text would have to grow under
// the lock. An unfinished rename goes on with continue_rename before any other change: between
// the two the searches see part of the subtree under its new path.
bool rename_path_prefix(
    const std::u16string& oldPath, const std::u16string& newPath, uint64_t frn, uint64_t parentFrn,
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());
// Goes on with an unfinished rename until `until`; answers whether none is left.
bool continue_rename(
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());
bool rename_unfinished();
// Whether an unfinished rename stopped for want of room in the path text, which
// make_room_for_rename makes beside the searches.
bool rename_wants_room();
void make_room_for_rename(IndexWriters& writers);

// Upkeep. Removals in order leave records to settle out of the array, rewritten paths leave
// unused text, and growth uses up the room the arrays keep; each costs a pass over the index.
// Under the whole lock that pass is made only where it is short (settle_if_small; the text is
// also rewritten at once when half of it is unused). The rest waits for tidy_beside_searches.

// Settles every removal now.
void settle_removals();
// Settles the removals of a small index at once, where the pass is short.
void settle_if_small();
// Settles the removals, rewrites the path text once a quarter of it is unused, and makes room for
// the records and text later changes add, so that the arrays seldom grow under the lock. The new
// arrays are built beside the searches, which are kept out only while they take their place.
void tidy_beside_searches(IndexWriters& writers);
// Whether the text or the room wants tidy_beside_searches (removals alone can wait).
bool tidying_due();
// The number of records less those not settled yet.
size_t live_record_count();

}  // namespace kavo
