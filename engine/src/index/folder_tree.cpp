/*
 * Keeps two kinds of list for each folder frn. One is a doubly linked list of record positions
 * threaded through links_, indexed by position and ended by none. The other is a list of subfolder
 * frns threaded through the Folder entries and ended by 0. Each list's head sits in its folder's
 * entry, so linking pushes at the front, and unlinking patches the neighbours or the head. Entries
 * are created on demand by operator[] and erased by forget_if_empty once they head nothing and are
 * unlinked.
 */
#include "folder_tree.h"

#include <boost/unordered/unordered_flat_set.hpp>

namespace kavo {

void FolderTree::clear() {
    links_.release();
    folders_ = FolderMap();
}

void FolderTree::build(const RecordStore& records,
                       const std::vector<std::pair<uint64_t, uint64_t>>& folders) {
    clear();
    links_.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i) link_record(i, records.row(i).parentFrn);
    // Records are linked first; folder links then reuse the entries this created, or add new ones.
    for (const auto& [frn, parentFrn] : folders) link_folder(frn, parentFrn);
}

void FolderTree::push_back(uint64_t parentFrn) {
    links_.resize(links_.size() + 1);
    link_record(links_.size() - 1, parentFrn);
}

void FolderTree::link_record(size_t position, uint64_t parentFrn) {
    Folder& folder = folders_[parentFrn];
    // Positions are stored as uint32_t, with none reserved as the end marker.
    const uint32_t at = static_cast<uint32_t>(position);
    links_[at] = Link{none, folder.firstRecord};
    if (folder.firstRecord != none) links_[folder.firstRecord].prev = at;
    folder.firstRecord = at;
}

void FolderTree::unlink_record(size_t position, uint64_t parentFrn) {
    const Link link = links_[position];
    if (link.next != none) links_[link.next].prev = link.prev;
    if (link.prev != none) {
        links_[link.prev].next = link.next;
        return;
    }
    // Only the head has no prev, so the folder's firstRecord moves to the next record. The entry
    // goes once it heads nothing.
    const auto folder = folders_.find(parentFrn);
    if (folder == folders_.end()) return;
    folder->second.firstRecord = link.next;
    forget_if_empty(folder);
}

void FolderTree::move_last_to(size_t to, uint64_t parentFrn) {
    const size_t last = links_.size() - 1;
    const Link link = links_[last];
    const uint32_t at = static_cast<uint32_t>(to);
    // The moved record keeps its place in its list. Its neighbours, or its folder's head when it
    // has no prev, are repointed from the last position to `to`.
    links_[to] = link;
    if (link.next != none) links_[link.next].prev = at;
    if (link.prev != none) {
        links_[link.prev].next = at;
    } else {
        folders_[parentFrn].firstRecord = at;
    }
    pop_back();
}

void FolderTree::close_up(const PositionShift& shift, size_t keptCount) {
    // Each kept link moves down to out in the same pass, and its prev and next are mapped through
    // shift, with none staying none.
    const auto moved = [&](uint32_t position) { return position == none ? none : shift(position); };
    size_t out = 0;
    for (size_t i = 0; i < links_.size(); ++i) {
        if (shift.dropped(i)) continue;
        links_[out++] = Link{moved(links_[i].prev), moved(links_[i].next)};
    }
    links_.shrink(keptCount);
    for (auto& entry : folders_) entry.second.firstRecord = moved(entry.second.firstRecord);
}

void FolderTree::link_folder(uint64_t frn, uint64_t parentFrn) {
    if (frn == 0 || frn == parentFrn) return;  // the root's node names the root itself
    Folder& folder = folders_[frn];
    if (folder.linked) {
        if (folder.parent == parentFrn) return;
        unlink_folder(frn);
    }
    Folder& parent = folders_[parentFrn];
    Folder& child = folders_[frn];  // the parent's insertion may have moved it
    child.linked = true;
    child.parent = parentFrn;
    child.prevFolder = 0;
    child.nextFolder = parent.firstFolder;
    if (parent.firstFolder != 0) folders_[parent.firstFolder].prevFolder = frn;
    parent.firstFolder = frn;
}

void FolderTree::unlink_folder(uint64_t frn) {
    const auto found = folders_.find(frn);
    if (found == folders_.end() || !found->second.linked) return;
    Folder& folder = found->second;
    // The neighbours and parent are copied first, because forget_if_empty may erase this entry.
    const uint64_t prev = folder.prevFolder, next = folder.nextFolder, parent = folder.parent;
    folder.linked = false;
    folder.prevFolder = folder.nextFolder = folder.parent = 0;
    forget_if_empty(found);
    if (next != 0) folders_[next].prevFolder = prev;
    if (prev != 0) {
        folders_[prev].nextFolder = next;
        return;
    }
    const auto parentEntry = folders_.find(parent);
    if (parentEntry == folders_.end()) return;
    parentEntry->second.firstFolder = next;
    forget_if_empty(parentEntry);
}

void FolderTree::forget_if_empty(FolderMap::iterator folder) {
    const Folder& f = folder->second;
    if (f.firstRecord == none && f.firstFolder == 0 && !f.linked) folders_.erase(folder);
}

std::vector<uint64_t> FolderTree::folders_under(uint64_t frn) const {
    std::vector<uint64_t> folders{frn};
    // folders doubles as the breadth-first queue, read from index next. seen keeps a loop of
    // parent links from repeating.
    boost::unordered_flat_set<uint64_t> seen{frn};
    for (size_t next = 0; next < folders.size(); ++next)
        for (const uint64_t child : subfolders(folders[next]))
            if (seen.insert(child).second) folders.push_back(child);
    return folders;
}

void FolderTree::records_in(uint64_t folder, std::vector<uint32_t>& positions) const {
    const auto found = folders_.find(folder);
    if (found == folders_.end()) return;
    for (uint32_t at = found->second.firstRecord; at != none; at = links_[at].next)
        positions.push_back(at);
}

std::vector<uint64_t> FolderTree::subfolders(uint64_t folder) const {
    std::vector<uint64_t> children;
    const auto found = folders_.find(folder);
    if (found == folders_.end()) return children;
    // A folder in a subfolder list is linked, and forget_if_empty never erases a linked entry, so
    // this find succeeds.
    for (uint64_t child = found->second.firstFolder; child != 0;
         child = folders_.find(child)->second.nextFolder)
        children.push_back(child);
    return children;
}

}  // namespace kavo
