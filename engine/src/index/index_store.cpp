#include "index_store.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace kavo {
namespace {

bool equal_ignore_case(std::u16string_view a, std::u16string_view b) {
    return os::compare_string_ordinal(a.data(), static_cast<int>(a.size()), b.data(),
                                      static_cast<int>(b.size()), true) == os::cstr::equal;
}

// Upkeep policy, in one place (see index_store.h).
// A pass over this many records or text units is short enough for any hold of the whole lock.
constexpr size_t kSmallRecords = 65536;
constexpr size_t kSmallText = size_t{1} << 20;

// The room kept for growth beyond `count` records or text units: a sixteenth, so that the arrays
// seldom grow under the lock. A small index grows quickly enough, and room it never fills costs
// memory: large pages make the start of it resident.
size_t room_for(size_t count) { return count / 16; }

bool room_short() {
    const size_t records = index_records.size();
    return index_records.spare_records() < room_for(records) ||
           index_records.spare_units() < room_for(index_records.text_units()) ||
           frn_index.spare() < room_for(records) || folder_tree.spare_records() < room_for(records);
}

// A quarter of the text unused wants a rewrite; once it is half, or the text is small, the rewrite
// cannot wait for the searches to be out of the way.
bool sparse(size_t unused, size_t units) { return unused * 4 > units; }
bool text_due_now() {
    const size_t unused = index_records.unused_units(), units = index_records.text_units();
    return sparse(unused, units) && (units <= kSmallText || unused * 2 > units);
}

// Positions of records removed in order and not yet settled: they stay in index_records, without
// an frn entry or a place in folder_tree, until settling closes the gaps.
boost::unordered_flat_set<uint32_t> unsettled;

// A rename that ran out of time: the positions from `next` on still have their old paths.
struct Rename {
    std::u16string oldPath, newPath;
    uint64_t frn = 0, parentFrn = 0;
    std::vector<uint32_t> positions;
    size_t next = 0;
    size_t roomWanted = 0;  // text units the next records want and the text has no room for
};
Rename renaming;
// Renamed records between two looks at the clock.
constexpr size_t kRenamedBetweenLooks = 1024;

void remove_record_in_order(size_t position) {
    if (!unsettled.insert(static_cast<uint32_t>(position)).second) return;
    const RecordStore::Row& row = index_records.row(position);
    if (frn_index.find(row.frn) == position) frn_index.erase(row.frn);
    folder_tree.unlink_record(position, row.parentFrn);
}

void pop_last_record() {
    index_records.pop_back();
    folder_tree.pop_back();
}

// Removed records at the end go at once, so that the last record is one that stays.
void drop_unsettled_tail() {
    while (!unsettled.empty() && unsettled.erase(static_cast<uint32_t>(index_records.size() - 1)))
        pop_last_record();
}

// For a caller that holds index_lock whole: searches are out already.
struct SearchesOut {
    void lock() {}
    void unlock() {}
};

// `searches` keeps them out while index_records changes; the rest is the writers' alone.
template <typename Searches>
void install_scan(VolumeScan& scan, Searches& searches) {
    scan.records.keep_room(2 * room_for(scan.records.size()),
                           2 * room_for(scan.records.text_units()));
    {
        const std::lock_guard out(searches);
        index_records.swap(scan.records);
        dir_map.swap(scan.dirMap);
        std::swap(root_frn, scan.rootFrn);
        volume_root.swap(scan.rootPath);
    }
    renaming = Rename();
    boost::unordered::erase_if(dir_map,
                               [](const auto& entry) { return !entry.second.isDirectory; });
    rebuild_frn_index();
    rebuild_folder_tree();
}

// Settles the removals, with room for `roomRecords` more records; the text is rewritten, with
// room for `roomUnits` more units, when it is sparse or short of that room.
template <typename Searches>
void settle(Searches& searches, size_t roomRecords = 0, size_t roomUnits = 0) {
    const std::vector<uint32_t> dropped(unsettled.begin(), unsettled.end());
    unsettled.clear();
    const PositionShift shift(index_records.size(), dropped);
    RecordStore::Kept kept =
        index_records.kept([&](size_t i) { return !shift.dropped(i); }, roomRecords);
    if (sparse(kept.unused, index_records.text_units()) || index_records.spare_units() < roomUnits)
        index_records.rewrite_text(kept, roomUnits);
    {
        const std::lock_guard out(searches);
        index_records.adopt(kept);
    }
    if (dropped.empty()) return;
    folder_tree.close_up(shift, index_records.size());
    frn_index.close_up(shift);
}

void set_record_parent(size_t position, uint64_t parentFrn) {
    const uint64_t old = index_records.row(position).parentFrn;
    if (old == parentFrn) return;
    folder_tree.unlink_record(position, old);
    index_records.set_parent(position, parentFrn);
    folder_tree.link_record(position, parentFrn);
}

}  // namespace

void FrnIndex::close_up(const PositionShift& shift) {
    // An entry's record keeps its frn where it moves, so the entry's hash and slot stay right.
    for (const uint32_t& position : positions_) const_cast<uint32_t&>(position) = shift(position);
}

void FrnIndex::set(size_t position) {
    const auto [found, inserted] = positions_.insert(static_cast<uint32_t>(position));
    if (inserted) return;
    positions_.erase(found);
    positions_.insert(static_cast<uint32_t>(position));
}

bool path_is_under(std::u16string_view path, std::u16string_view prefix) {
    const size_t n = prefix.size();
    if (n == 0 || path.size() < n) return false;
    if (path.size() != n && path[n] != u'\\') return false;
    // Called for every record under the exclusive lock: paths of one drive share their front, so
    // the units are compared from the back, where they differ. Two ASCII units are equal ignoring
    // case exactly when their ASCII lower cases are; any other pair goes to the system's rule.
    const auto ascii_lower = [](char16_t unit) {
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
    };
    for (size_t i = n; i-- > 0;) {
        const char16_t a = path[i], b = prefix[i];
        if (a == b) continue;
        if (a >= 0x80 || b >= 0x80)
            return equal_ignore_case(path.substr(0, i + 1), prefix.substr(0, i + 1));
        if (ascii_lower(a) != ascii_lower(b)) return false;
    }
    return true;
}

void rebuild_frn_index() {
    frn_index.clear();
    frn_index.reserve(index_records.size() + room_for(index_records.size()));
    for (size_t i = 0; i < index_records.size(); ++i) frn_index.set(i);
}

void install_volume_scan(VolumeScan&& scan) {
    SearchesOut out;
    install_scan(scan, out);
}

void install_volume_scan_beside_searches(IndexWriters& writers, VolumeScan& scan) {
    install_scan(scan, writers.searches());
}

void install_drives(RecordStore&& records) {
    VolumeScan scan;
    scan.records = std::move(records);
    install_volume_scan(std::move(scan));
}

void rebuild_folder_tree() {
    unsettled.clear();
    std::vector<std::pair<uint64_t, uint64_t>> folders;
    folders.reserve(dir_map.size());
    for (const auto& [frn, node] : dir_map)
        if (node.isDirectory) folders.emplace_back(frn, node.parentFrn);
    folder_tree.build(index_records, folders);
    folder_tree.reserve(index_records.size() + room_for(index_records.size()));
}

void upsert_record(uint64_t frn, uint64_t parentFrn, std::u16string&& path, bool isDirectory) {
    const FileRecord record{frn, parentFrn, path, isDirectory};
    if (const size_t position = frn_index.find(frn); position != FrnIndex::npos) {
        set_record_parent(position, parentFrn);
        index_records.assign(position, record);
        if (text_due_now()) index_records.compact();
        return;
    }
    index_records.push_back(record);
    folder_tree.push_back(parentFrn);
    frn_index.set(index_records.size() - 1);
}

void remove_record_at(size_t position) {
    continue_rename();  // the last record is about to move
    const RecordStore::Row row = index_records.row(position);
    if (frn_index.find(row.frn) == position) frn_index.erase(row.frn);
    folder_tree.unlink_record(position, row.parentFrn);
    drop_unsettled_tail();
    const size_t last = index_records.size() - 1;
    if (position == last) {
        pop_last_record();
        if (text_due_now()) index_records.compact();
        return;
    }
    // The last record's entry finds its frn in its row: drop the entry while the row is still
    // there, and set it again once the row has moved.
    const RecordStore::Row& moved = index_records.row(last);
    const uint64_t movedFrn = moved.frn, movedParent = moved.parentFrn;
    const bool named = frn_index.find(movedFrn) == last;
    if (named) frn_index.erase(movedFrn);
    index_records.move_last_to(position);
    folder_tree.move_last_to(position, movedParent);
    if (named) frn_index.set(position);
    if (text_due_now()) index_records.compact();
}

void remove_record_by_frn(uint64_t frn) {
    const size_t position = frn_index.find(frn);
    if (position != FrnIndex::npos) remove_record_at(position);
}

void remove_records_under(const std::u16string& prefix) {
    if (prefix.empty()) return;
    for (size_t i = 0; i < index_records.size(); ++i)
        if (path_is_under(index_records.path(i), prefix)) remove_record_in_order(i);
}

void remove_subtree_records(uint64_t frn) {
    std::vector<uint32_t> positions;
    for (const uint64_t folder : folder_tree.folders_under(frn))
        folder_tree.records_in(folder, positions);
    for (const uint32_t position : positions) remove_record_in_order(position);
    if (const size_t own = frn_index.find(frn); own != FrnIndex::npos) remove_record_in_order(own);
}

void settle_removals() {
    if (unsettled.empty() && !sparse(index_records.unused_units(), index_records.text_units()))
        return;
    continue_rename();  // its positions are about to move
    SearchesOut out;
    settle(out);
}

void settle_if_small() {
    if (index_records.size() <= kSmallRecords && !rename_unfinished()) settle_removals();
}

void tidy_beside_searches(IndexWriters& writers) {
    const size_t records = index_records.size();
    if (unsettled.empty() && !tidying_due()) return;
    if (rename_unfinished()) {
        const auto out = writers.searches_out();
        continue_rename();  // its positions are about to move
    }
    settle(writers.searches(), 2 * room_for(records), 2 * room_for(index_records.text_units()));
    // Only writers read these two, so they grow with the searches in (a reserve that is not
    // short would rehash the frn index to its size all the same).
    if (frn_index.spare() < room_for(records))
        frn_index.reserve(index_records.size() + 2 * room_for(records));
    folder_tree.reserve(index_records.size() + 2 * room_for(records));
}

bool tidying_due() {
    return sparse(index_records.unused_units(), index_records.text_units()) || room_short();
}

size_t live_record_count() { return index_records.size() - unsettled.size(); }

void remove_directory_nodes(uint64_t frn) {
    if (frn == 0) return;
    for (const uint64_t folder : folder_tree.folders_under(frn)) erase_directory_node(folder);
}

void set_directory_node(uint64_t frn, DirectoryNode&& node) {
    const uint64_t parentFrn = node.parentFrn;
    const bool isDirectory = node.isDirectory;
    dir_map[frn] = std::move(node);
    if (isDirectory) {
        folder_tree.link_folder(frn, parentFrn);
    } else {
        folder_tree.unlink_folder(frn);
    }
}

void erase_directory_node(uint64_t frn) {
    folder_tree.unlink_folder(frn);
    dir_map.erase(frn);
}

uint64_t folder_at_path(std::u16string_view path) {
    if (root_frn == 0 || path.size() < volume_root.size() ||
        !equal_ignore_case(path.substr(0, volume_root.size()), volume_root))
        return 0;
    uint64_t folder = root_frn;
    for (size_t at = volume_root.size(); at < path.size();) {
        const size_t end = std::min(path.find(u'\\', at), path.size());
        const std::u16string_view name = path.substr(at, end - at);
        at = end + 1;
        if (name.empty()) continue;
        uint64_t found = 0;
        for (const uint64_t child : folder_tree.subfolders(folder)) {
            const auto node = dir_map.find(child);
            if (node != dir_map.end() && equal_ignore_case(node->second.name, name)) {
                found = child;
                break;
            }
        }
        if (found == 0) return 0;
        folder = found;
    }
    return folder;
}

bool rename_path_prefix(const std::u16string& oldPath, const std::u16string& newPath, uint64_t frn,
                        uint64_t parentFrn, std::chrono::steady_clock::time_point until) {
    continue_rename();
    if (oldPath.empty() || newPath.empty()) return true;
    if (oldPath.size() == newPath.size() && equal_ignore_case(oldPath, newPath)) return true;
    renaming.oldPath = oldPath;
    renaming.newPath = newPath;
    renaming.frn = frn;
    renaming.parentFrn = parentFrn;
    renaming.positions.clear();
    renaming.next = 0;
    // The folder's own record first, so that it is renamed whatever the clock says.
    if (const size_t own = frn_index.find(frn); own != FrnIndex::npos)
        renaming.positions.push_back(static_cast<uint32_t>(own));
    for (const uint64_t folder : folder_tree.folders_under(frn))
        folder_tree.records_in(folder, renaming.positions);
    return continue_rename(until);
}

bool continue_rename(std::chrono::steady_clock::time_point until) {
    const bool timed = until != std::chrono::steady_clock::time_point::max();
    std::u16string renamed;
    Rename& r = renaming;
    while (r.next < r.positions.size()) {
        const size_t end = std::min(r.positions.size(), r.next + kRenamedBetweenLooks);
        // A timed rename stops rather than grow the text under the lock: the writer makes the
        // room beside the searches (make_room_for_rename) and goes on.
        if (timed) {
            size_t units = 0;
            for (size_t at = r.next; at < end; ++at)
                units += index_records.path(r.positions[at]).size() + r.newPath.size();
            if (index_records.spare_units() < units) {
                r.roomWanted = units;
                return false;
            }
        }
        for (; r.next < end; ++r.next) {
            const uint32_t i = r.positions[r.next];
            const std::u16string_view path = index_records.path(i);
            if (!path_is_under(path, r.oldPath)) continue;
            renamed.assign(r.newPath).append(path.substr(r.oldPath.size()));
            index_records.set_path(i, renamed);
            if (index_records.row(i).frn == r.frn) set_record_parent(i, r.parentFrn);
        }
        if (r.next < r.positions.size() && std::chrono::steady_clock::now() >= until) return false;
    }
    if (!r.positions.empty()) {
        r = Rename();
        if (text_due_now()) index_records.compact();
    }
    return true;
}

bool rename_wants_room() { return rename_unfinished() && renaming.roomWanted != 0; }

void make_room_for_rename(IndexWriters& writers) {
    if (!rename_wants_room()) return;
    const Rename& r = renaming;
    const size_t records = std::max<size_t>(1, index_records.size());
    // What the rest of the rename adds, at the index's mean path length, and the usual room.
    const size_t rest =
        (r.positions.size() - r.next) * (index_records.text_units() / records + r.newPath.size());
    RawArray<char16_t> text = index_records.grown_text(std::max(rest, r.roomWanted) +
                                                       2 * room_for(index_records.text_units()));
    {
        const auto out = writers.searches_out();
        index_records.adopt_text(text);
    }
    renaming.roomWanted = 0;
}

bool rename_unfinished() { return renaming.next < renaming.positions.size(); }

}  // namespace kavo
