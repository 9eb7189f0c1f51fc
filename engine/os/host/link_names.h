// The identity of a volume's entries as file reference numbers. A folder, and a file with one
// link, is its inode; every name of a file with more links gets a reference of its own, kept for
// that name while it lives (also across its renames), so that each name is a record. The
// enumeration and the change monitors ask one table per volume, so they give a name the same
// reference.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "drive_table.h"

namespace kavo::os::host {

class LinkNames {
public:
    // The reference of `name` in the folder `parent` (an inode), a name of `inode` with `links`
    // links as last read (0: not known). `created`: the name was just made (a create, a link, a
    // move into the volume), so the inode's other names were there before it.
    uint64_t reference(uint64_t inode, nlink_t links, uint64_t parent, std::string_view name,
                       bool created);
    // The reference of a name that is gone; the table forgets it.
    uint64_t removed(uint64_t inode, uint64_t parent, std::string_view name);
    // The reference of a name that moved; it keeps it under its new name.
    uint64_t moved(uint64_t inode, uint64_t from_parent, std::string_view from, uint64_t to_parent,
                   std::string_view to);
    // Whether `name` in `parent` is a listed name of `inode`, which has or had more links.
    bool has_name(uint64_t inode, uint64_t parent, std::string_view name);
    // The inode that a reference names.
    uint64_t inode_of(uint64_t reference);

private:
    struct Name {
        uint64_t parent;
        std::string name;
        uint64_t reference;
    };
    struct Linked {
        std::vector<Name> names;
        // A name not listed holds the inode as its reference: the one the inode had before it
        // was seen with more links, or one outside the volume.
        bool unlisted_holder = false;
    };
    // Sharded by inode, so that the enumeration's threads seldom meet.
    struct Shard {
        std::mutex mutex;
        std::unordered_map<uint64_t, Linked> linked;
        std::unordered_map<uint64_t, uint64_t> inode_of;  // own references only
        std::atomic<size_t> size{0};                      // of `linked`
        uint64_t next = 0;
    };
    static constexpr unsigned kShardBits = 6;
    Shard& shard_of(uint64_t inode) { return shards_[inode & ((1u << kShardBits) - 1)]; }
    uint64_t new_reference(Shard& shard, uint64_t inode);
    Shard shards_[1u << kShardBits];
};

// The table of a drive's volume (its folder on its device), made at the first call and kept
// for the process, like the volume's journal.
LinkNames& link_names(const Drive& drive);

// Whether the entry `name` of the folder `dir_fd`, whose own metadata is `own` (not following
// a link), is a folder as the volume reports it: a folder, or a link that leads to one.
bool is_folder_entry(int dir_fd, const char* name, const struct stat& own);

}  // namespace kavo::os::host
