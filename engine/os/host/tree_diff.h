// The journal records that carry a reader from one view of a volume's tree to another: how a
// monitor that lost events (its kernel queue overflowed) writes what changed meanwhile, from the
// tree its journal last described and the tree a walk finds now.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::os::host {

// One entry of a volume; the name is the host name, owned by the caller.
struct TreeEntry {
    uint64_t frn = 0;
    uint64_t parent = 0;
    std::string_view name;
    bool is_directory = false;
};

// Entries with their names in one block of their own: a tree that outlives the structures it
// was read from, so that they can be freed before a walk builds their successors. Reserve room
// for every entry and name first; the names stay in place.
class TreeCopy {
public:
    void reserve(size_t entries, size_t name_bytes) {
        entries_.reserve(entries);
        names_.reserve(name_bytes);
    }
    void add(uint64_t frn, uint64_t parent, std::string_view name, bool is_directory) {
        const size_t at = names_.size();
        names_.append(name);
        entries_.push_back({frn, parent, std::string_view(names_).substr(at), is_directory});
    }
    const std::vector<TreeEntry>& entries() const { return entries_; }

private:
    std::string names_;
    std::vector<TreeEntry> entries_;
};

using TreeRecordSink = std::function<void(uint64_t frn, uint64_t parent, uint32_t reason,
                                          bool is_directory, std::string_view name)>;

// Writes to `sink` the records that turn `before` (the tree as the journal described it, in any
// order) into `after` (in the order a walk met its entries: a folder before what it holds; an
// entry met more than once counts where it was met last), as the engine applies them:
// - everything gone, or no longer of its kind, is deleted, a folder with what it held;
// - what is new is created, a folder before its content;
// - what moved is renamed (old name, then new name), its content moving along, unless its new
//   place held something else before or its old place holds something else now: then it is
//   deleted and created again, with its content, so that no two records ever share a path.
// Entries of `before` whose parents do not lead to `root` are taken as absent.
void write_tree_differences(const std::vector<TreeEntry>& before,
                            const std::vector<TreeEntry>& after, uint64_t root,
                            const TreeRecordSink& sink);

}  // namespace kavo::os::host
