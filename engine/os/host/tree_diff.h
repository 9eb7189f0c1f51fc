// The journal records that carry a reader from one view of a volume's tree to another: how a
// monitor that lost events (its kernel queue overflowed) writes what changed meanwhile, from the
// tree its journal last described and the tree a walk finds now.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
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

// Entries with their names in blocks of their own, where they stay: a tree that outlives the
// structures it was read from, so that they can be freed before a walk builds their successors.
// Reserving room for every entry and name first saves the growing.
class TreeCopy {
public:
    void reserve(size_t entries, size_t name_bytes) {
        entries_.reserve(entries);
        if (name_bytes > left_) new_block(name_bytes);
    }
    void add(uint64_t frn, uint64_t parent, std::string_view name, bool is_directory) {
        if (name.size() > left_) new_block(std::max(name.size(), kBlock));
        char* const at = free_;
        std::copy(name.begin(), name.end(), at);
        free_ += name.size();
        left_ -= name.size();
        entries_.push_back({frn, parent, std::string_view(at, name.size()), is_directory});
    }
    const std::vector<TreeEntry>& entries() const { return entries_; }

private:
    static constexpr size_t kBlock = 1 << 20;
    void new_block(size_t bytes) {
        free_ = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(bytes)).get();
        left_ = bytes;
    }
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    size_t left_ = 0;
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
