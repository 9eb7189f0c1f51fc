// The children of each folder of an index, so that a folder's subtree is reached without a pass
// over the whole index: every record is linked into the list of the records that share its
// parentFrn, and every folder node into the list of its parent's subfolders. The record lists
// name positions and run parallel to the record store: its owner reports every change of a
// position here.
#pragma once

#include <boost/unordered/unordered_flat_map.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "page_memory.h"
#include "position_shift.h"
#include "record_store.h"

namespace kavo {

class FolderTree {
public:
    static constexpr uint32_t none = UINT32_MAX;

    // Links every record under its parentFrn and every folder of `folders` (frn, parentFrn) under
    // its parent.
    void build(const RecordStore& records,
               const std::vector<std::pair<uint64_t, uint64_t>>& folders);
    void clear();

    // Room for `records` positions without growing, and the room left.
    void reserve(size_t records) { links_.reserve(records, links_.size()); }
    size_t spare_records() const { return links_.capacity() - links_.size(); }
    // A new last position, linked under parentFrn.
    void push_back(uint64_t parentFrn);
    // Drops the last position, which must be unlinked.
    void pop_back() { links_.shrink(links_.size() - 1); }
    void link_record(size_t position, uint64_t parentFrn);
    void unlink_record(size_t position, uint64_t parentFrn);
    // The record at the last position moved to `to`, which was unlinked; the last position goes.
    void move_last_to(size_t to, uint64_t parentFrn);
    // The records that `shift` drops were unlinked; the rest close up in order.
    void close_up(const PositionShift& shift, size_t keptCount);

    void link_folder(uint64_t frn, uint64_t parentFrn);
    void unlink_folder(uint64_t frn);

    // frn and every folder linked beneath it, each once (a loop of parent links ends the walk).
    std::vector<uint64_t> folders_under(uint64_t frn) const;
    // Appends the positions of the records whose parent is `folder`.
    void records_in(uint64_t folder, std::vector<uint32_t>& positions) const;
    // The folders linked directly under `folder`.
    std::vector<uint64_t> subfolders(uint64_t folder) const;

private:
    struct Link {
        uint32_t prev;
        uint32_t next;
    };
    // The lists a folder heads and its place in its parent's list of subfolders; 0 ends a list of
    // folders (no item has frn 0). The narrow fields last, so that they share one word.
    struct Folder {
        uint64_t firstFolder = 0;
        uint64_t parent = 0;
        uint64_t prevFolder = 0;
        uint64_t nextFolder = 0;
        uint32_t firstRecord = none;
        bool linked = false;
    };
    using FolderMap =
        boost::unordered_flat_map<uint64_t, Folder, boost::hash<uint64_t>, std::equal_to<uint64_t>,
                                  PageAllocator<std::pair<const uint64_t, Folder>>>;

    void forget_if_empty(FolderMap::iterator folder);

    RawArray<Link> links_;
    FolderMap folders_;
};

}  // namespace kavo
