// The entries of one folder as a change monitor keeps them: name → inode and kind, in a few
// bytes above each name (no node or string an entry), since a watched volume has millions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::os::host {

struct FolderEntry {
    uint64_t frn = 0;
    bool is_directory = false;
    bool operator==(const FolderEntry&) const = default;
};

// Slots sorted by name, the names NUL-terminated in one block. Names set since the last sort
// wait unsorted after the sorted slots, a bounded few, and are merged in once there are more;
// an erased entry keeps its slot (and name) until the erased are half of them.
class FolderEntries {
public:
    std::optional<FolderEntry> find(std::string_view name) const;
    // Adds the entry of `name`, or replaces the one it has.
    void set(std::string_view name, FolderEntry entry);
    // The entry `name` had, now erased.
    std::optional<FolderEntry> erase(std::string_view name);
    // Adds an entry without looking its name up, for a listing: nothing is looked up or erased
    // until settle(), which keeps the last entry added under a name.
    void add(std::string_view name, FolderEntry entry);
    // Sorts the entries set or added since the last time, and frees the room of erased ones.
    void settle();

    size_t size() const { return slots_.size() - erased_; }
    // Calls visit(name, entry) for each entry; `visit` changes none.
    template <typename Visit>
    void for_each(Visit&& visit) const {
        for (const Slot& slot : slots_)
            if (!(slot.at & kErased)) visit(name_of(slot), entry_of(slot));
    }

private:
    static constexpr uint32_t kErased = 1u << 31, kDirectory = 1u << 30, kOffset = kDirectory - 1;
    // Four-byte words, so that a slot takes 12 bytes.
    struct Slot {
        uint32_t frn_low;
        uint32_t frn_high;
        uint32_t at;  // the name's offset, and the flags above
    };
    std::string_view name_of(const Slot& slot) const { return names_.data() + (slot.at & kOffset); }
    static FolderEntry entry_of(const Slot& slot) {
        return {uint64_t{slot.frn_high} << 32 | slot.frn_low, (slot.at & kDirectory) != 0};
    }
    // The slot of `name`, erased or not.
    const Slot* slot_of(std::string_view name) const;
    void append(std::string_view name, FolderEntry entry);

    std::vector<Slot> slots_;
    std::string names_;
    uint32_t sorted_ = 0;  // the slots before it are sorted, and their names unique
    uint32_t erased_ = 0;
};

}  // namespace kavo::os::host
