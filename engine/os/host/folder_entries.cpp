/*
 * Keeps one folder's names and entries as a sorted run of 12-byte slots followed by an unsorted
 * tail, with every name stored NUL-terminated in one shared string. Lookups binary-search the
 * sorted run and then scan the tail. set replaces a slot in place or appends one; erase only flags
 * the slot. settle merges the tail into the run, drops the flagged slots and repacks the names.
 * set and erase call settle once the tail or the erased count crosses its bound; add never does.
 */
#include "folder_entries.h"

#include <algorithm>

namespace kavo::os::host {

const FolderEntries::Slot* FolderEntries::slot_of(std::string_view name) const {
    const auto sorted_end = slots_.begin() + sorted_;
    const auto found = std::lower_bound(
        slots_.begin(), sorted_end, name,
        [this](const Slot& slot, std::string_view key) { return name_of(slot) < key; });
    // The sorted run holds each name at most once, so its match wins; the tail is scanned in
    // order, and only add can leave duplicates there.
    if (found != sorted_end && name_of(*found) == name) return &*found;
    for (auto slot = sorted_end; slot != slots_.end(); ++slot)
        if (name_of(*slot) == name) return &*slot;
    return nullptr;
}

std::optional<FolderEntry> FolderEntries::find(std::string_view name) const {
    const Slot* slot = slot_of(name);
    if (slot == nullptr || (slot->at & kErased)) return std::nullopt;
    return entry_of(*slot);
}

void FolderEntries::set(std::string_view name, FolderEntry entry) {
    if (Slot* slot = const_cast<Slot*>(slot_of(name))) {
        if (slot->at & kErased) --erased_;
        *slot = {static_cast<uint32_t>(entry.frn), static_cast<uint32_t>(entry.frn >> 32),
                 (slot->at & kOffset) | (entry.is_directory ? kDirectory : 0)};
        return;
    }
    append(name, entry);
    // A tail of about the square root of the sorted slots: a lookup reads that many names, and
    // merging it in costs about as much again for each of its entries.
    const size_t tail = slots_.size() - sorted_;
    // For example, with 400 sorted slots the merge comes at a tail of 21, since 21 × 21 = 441 >
    // 400.
    if (tail > 16 && tail * tail > sorted_) settle();
}

std::optional<FolderEntry> FolderEntries::erase(std::string_view name) {
    Slot* slot = const_cast<Slot*>(slot_of(name));
    if (slot == nullptr || (slot->at & kErased)) return std::nullopt;
    const FolderEntry entry = entry_of(*slot);
    slot->at |= kErased;
    ++erased_;
    // For example, 40 slots settle at the 21st erasure.
    if (erased_ > 16 && 2 * erased_ > slots_.size()) settle();
    return entry;
}

void FolderEntries::add(std::string_view name, FolderEntry entry) { append(name, entry); }

void FolderEntries::append(std::string_view name, FolderEntry entry) {
    const auto at = static_cast<uint32_t>(names_.size());
    names_.append(name);
    // name_of builds its view from the offset alone, so the NUL marks where the name ends.
    names_.push_back('\0');
    slots_.push_back({static_cast<uint32_t>(entry.frn), static_cast<uint32_t>(entry.frn >> 32),
                      at | (entry.is_directory ? kDirectory : 0)});
}

// Rebuilt into blocks of the size they need: the sorted slots merged with the tail, sorted
// (the last of a name added twice, and the tail's over the sorted one's), without the erased.
void FolderEntries::settle() {
    std::vector<Slot> tail(slots_.begin() + sorted_, slots_.end());
    // A stable sort keeps equal names in the order they were added, so tail[last] below is the
    // latest.
    std::stable_sort(tail.begin(), tail.end(),
                     [this](const Slot& a, const Slot& b) { return name_of(a) < name_of(b); });
    size_t live = 0, bytes = 0;
    for (const Slot& slot : slots_)
        if (!(slot.at & kErased)) ++live, bytes += name_of(slot).size() + 1;
    std::vector<Slot> slots;
    std::string names;
    slots.reserve(live);
    names.reserve(bytes);
    const auto keep = [&](const Slot& slot) {
        if (slot.at & kErased) return;
        const auto at = static_cast<uint32_t>(names.size());
        names.append(name_of(slot));
        names.push_back('\0');
        slots.push_back({slot.frn_low, slot.frn_high, at | (slot.at & kDirectory)});
    };
    size_t old = 0, added = 0;
    while (added < tail.size()) {
        const std::string_view name = name_of(tail[added]);
        size_t last = added;
        while (last + 1 < tail.size() && name_of(tail[last + 1]) == name) ++last;
        while (old < sorted_ && name_of(slots_[old]) < name) keep(slots_[old++]);
        // A sorted slot with the tail's name is skipped, and the tail's slot takes its place.
        if (old < sorted_ && name_of(slots_[old]) == name) ++old;
        keep(tail[last]);
        added = last + 1;
    }
    while (old < sorted_) keep(slots_[old++]);
    slots_ = std::move(slots);
    names_ = std::move(names);
    // Every slot is now sorted and unique, and the erased are gone.
    sorted_ = static_cast<uint32_t>(slots_.size());
    erased_ = 0;
}

}  // namespace kavo::os::host
