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

#include <boost/unordered/unordered_flat_set.hpp>

#include "drive_table.h"

namespace kavo::os::host {

class LinkNames {
    static constexpr unsigned kShardBits = 8;

public:
    // One walk over the volume, which reads a link count only where it meets an inode again:
    // then a further name of it, unless it has one link (it moved while the walk went on).
    class Walk {
    public:
        Walk();
        ~Walk();
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

    private:
        friend class LinkNames;
        // Whether the walk met the inode before (it marks it now).
        bool met(uint64_t inode, std::mutex& shard_mutex);
        // One bit an inode below 2^32, in memory that is only touched where inodes are, so
        // that most names take no lock; the others in sets under their shard's lock.
        uint64_t* bits_ = nullptr;
        struct Met {
            boost::unordered_flat_set<uint64_t> inodes;
            // Inodes whose first name met here was left unlisted as their holder.
            boost::unordered_flat_set<uint64_t> held_unlisted;
        };
        Met met_[1u << kShardBits];
    };

    // The reference of `name` in the folder `parent` (an inode), a name of `inode` with `links`
    // links as last read (0: not known). `created`: the name was just made (a create, a link, a
    // move into the volume), so the inode's other names were there before it.
    uint64_t reference(uint64_t inode, nlink_t links, uint64_t parent, std::string_view name,
                       bool created);
    // The reference of `name` (NUL-terminated) in the open folder `dir_fd` whose inode is
    // `parent`, a name of `inode` that is not a folder, as `walk` meets it.
    uint64_t walked(Walk& walk, int dir_fd, uint64_t inode, uint64_t parent, std::string_view name);
    // The reference of a name that is gone; the table forgets it.
    uint64_t removed(uint64_t inode, uint64_t parent, std::string_view name);
    // The reference of a name that moved; it keeps it under its new name.
    uint64_t moved(uint64_t inode, uint64_t from_parent, std::string_view from, uint64_t to_parent,
                   std::string_view to);
    // Whether `name` in `parent` is a listed name of `inode`, which has or had more links.
    bool has_name(uint64_t inode, uint64_t parent, std::string_view name);
    // Whether a name of `inode` that is not listed holds the inode as its reference.
    bool held_unlisted(uint64_t inode);
    // The inode that a reference names.
    uint64_t inode_of(uint64_t reference);

private:
    // A name as a hash of its folder and its bytes: two names of one file that meet in it are
    // not to be expected.
    struct Name {
        uint64_t place;
        uint64_t reference;
    };
    struct Linked {
        std::vector<Name> names;
        // A name not listed holds the inode as its reference: the one the inode had before a
        // link to it was made, or one outside the volume.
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
    static uint64_t place_of(uint64_t parent, std::string_view name);
    static unsigned shard_index(uint64_t inode) { return inode & ((1u << kShardBits) - 1); }
    Shard& shard_of(uint64_t inode) { return shards_[shard_index(inode)]; }
    uint64_t new_reference(Shard& shard, uint64_t inode);
    // The reference of a name of a listed inode that is not listed itself, which lists it.
    uint64_t list(Shard& shard, uint64_t inode, Linked& linked, uint64_t place, bool created);
    Linked& add_linked(Shard& shard, uint64_t inode);
    void drop_if_unnamed(Shard& shard, std::unordered_map<uint64_t, Linked>::iterator linked);
    Shard shards_[1u << kShardBits];
};

// The table of a drive's volume (its folder on its device), made at the first call and kept
// for the process, like the volume's journal.
LinkNames& link_names(const Drive& drive);

// Whether the entry `name` of the folder `dir_fd`, whose own metadata is `own` (not following
// a link), is a folder as the volume reports it: a folder, or a link that leads to one.
bool is_folder_entry(int dir_fd, const char* name, const struct stat& own);

}  // namespace kavo::os::host
