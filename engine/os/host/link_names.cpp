#include "link_names.h"

#include <fcntl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace kavo::os::host {
namespace {

// Inodes stay far below this bit, so references of names never meet one.
constexpr uint64_t kOwnReference = uint64_t{1} << 63;

}  // namespace

uint64_t LinkNames::new_reference(Shard& shard, uint64_t inode) {
    const uint64_t reference =
        kOwnReference | (++shard.next << kShardBits) | (inode & ((1u << kShardBits) - 1));
    shard.inode_of[reference] = inode;
    return reference;
}

uint64_t LinkNames::reference(uint64_t inode, nlink_t links, uint64_t parent, std::string_view name,
                              bool created) {
    Shard& shard = shard_of(inode);
    // Most files have one link and the volume few linked ones: no lock for them.
    if (links == 1 && shard.size.load(std::memory_order_acquire) == 0) return inode;
    std::lock_guard lock(shard.mutex);
    auto found = shard.linked.find(inode);
    if (found == shard.linked.end()) {
        if (links <= 1) return inode;
        found = shard.linked.emplace(inode, Linked{}).first;
        shard.size.store(shard.linked.size(), std::memory_order_release);
        // A new name's inode had a name before, which kept the inode as its reference.
        found->second.unlisted_holder = created;
        const uint64_t reference = created ? new_reference(shard, inode) : inode;
        found->second.names.push_back({parent, std::string(name), reference});
        return reference;
    }
    Linked& linked = found->second;
    for (const Name& known : linked.names)
        if (known.parent == parent && known.name == name) return known.reference;
    uint64_t reference;
    if (linked.unlisted_holder && !created) {
        linked.unlisted_holder = false;
        reference = inode;
    } else {
        const bool inode_taken = linked.unlisted_holder ||
                                 std::any_of(linked.names.begin(), linked.names.end(),
                                             [&](const Name& n) { return n.reference == inode; });
        reference = inode_taken ? new_reference(shard, inode) : inode;
    }
    linked.names.push_back({parent, std::string(name), reference});
    return reference;
}

uint64_t LinkNames::removed(uint64_t inode, uint64_t parent, std::string_view name) {
    Shard& shard = shard_of(inode);
    if (shard.size.load(std::memory_order_acquire) == 0) return inode;
    std::lock_guard lock(shard.mutex);
    const auto found = shard.linked.find(inode);
    if (found == shard.linked.end()) return inode;
    Linked& linked = found->second;
    uint64_t reference = inode;
    const auto known = std::find_if(linked.names.begin(), linked.names.end(), [&](const Name& n) {
        return n.parent == parent && n.name == name;
    });
    if (known != linked.names.end()) {
        reference = known->reference;
        if (reference != inode) shard.inode_of.erase(reference);
        linked.names.erase(known);
    } else {
        linked.unlisted_holder = false;  // the holder of the inode's own reference went
    }
    if (linked.names.empty() && !linked.unlisted_holder) {
        shard.linked.erase(found);
        shard.size.store(shard.linked.size(), std::memory_order_release);
    }
    return reference;
}

uint64_t LinkNames::moved(uint64_t inode, uint64_t from_parent, std::string_view from,
                          uint64_t to_parent, std::string_view to) {
    Shard& shard = shard_of(inode);
    if (shard.size.load(std::memory_order_acquire) == 0) return inode;
    std::lock_guard lock(shard.mutex);
    const auto found = shard.linked.find(inode);
    if (found == shard.linked.end()) return inode;
    Linked& linked = found->second;
    for (Name& known : linked.names)
        if (known.parent == from_parent && known.name == from) {
            known.parent = to_parent;
            known.name = to;
            return known.reference;
        }
    // The unlisted holder moved: listed from now on, under the inode's own reference.
    const bool holder =
        linked.unlisted_holder || std::none_of(linked.names.begin(), linked.names.end(),
                                               [&](const Name& n) { return n.reference == inode; });
    linked.unlisted_holder = false;
    const uint64_t reference = holder ? inode : new_reference(shard, inode);
    linked.names.push_back({to_parent, std::string(to), reference});
    return reference;
}

bool LinkNames::has_name(uint64_t inode, uint64_t parent, std::string_view name) {
    Shard& shard = shard_of(inode);
    if (shard.size.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard lock(shard.mutex);
    const auto found = shard.linked.find(inode);
    return found != shard.linked.end() &&
           std::any_of(found->second.names.begin(), found->second.names.end(),
                       [&](const Name& n) { return n.parent == parent && n.name == name; });
}

uint64_t LinkNames::inode_of(uint64_t reference) {
    if ((reference & kOwnReference) == 0) return reference;
    Shard& shard = shard_of(reference);
    std::lock_guard lock(shard.mutex);
    const auto found = shard.inode_of.find(reference);
    return found != shard.inode_of.end() ? found->second : reference;
}

LinkNames& link_names(const Drive& drive) {
    static std::mutex mutex;
    // Never destroyed, like the journals whose monitors use them.
    static auto* const tables = new std::map<std::pair<std::string, dev_t>, LinkNames>;
    std::lock_guard lock(mutex);
    return (*tables)[{drive.folder, drive.device}];
}

bool is_folder_entry(int dir_fd, const char* name, const struct stat& own) {
    if (S_ISDIR(own.st_mode)) return true;
    struct stat target {};
    return S_ISLNK(own.st_mode) && fstatat(dir_fd, name, &target, AT_NO_AUTOMOUNT) == 0 &&
           S_ISDIR(target.st_mode);
}

}  // namespace kavo::os::host
