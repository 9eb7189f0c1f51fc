/*
 * Gives every name on a volume a file reference number. An inode serves as its own reference until
 * a second name of it turns up; each further name then gets a minted reference with the top bit
 * set. The tables are split into 256 shards by the inode's low bits, and each shard has a mutex
 * and an atomic count of listed inodes, so calls on shards without linked files return the inode
 * without locking. Walk spots an inode met twice through a bitmap, while reference, removed and
 * moved keep the listed names in step with creates, deletes and renames.
 */
#include "link_names.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace kavo::os::host {
namespace {

// Inodes stay far below this bit, so references of names never meet one.
constexpr uint64_t kOwnReference = uint64_t{1} << 63;
// 2^32 bits take 2^29 bytes (512 MiB) of address space; with MAP_NORESERVE below, only pages that
// get touched cost memory.
constexpr uint64_t kBitmapInodes = uint64_t{1} << 32;
constexpr size_t kBitmapBytes = kBitmapInodes / 8;

}  // namespace

uint64_t LinkNames::place_of(uint64_t parent, std::string_view name) {
    const uint64_t hash = std::hash<std::string_view>{}(name);
    return hash ^ (parent * 0x9E3779B97F4A7C15u + (hash << 6) + (hash >> 2));
}

uint64_t LinkNames::new_reference(Shard& shard, uint64_t inode) {
    // The low kShardBits bits repeat the inode's shard index, so inode_of finds the mapping in
    // that same shard; e.g. the first reference minted in shard 5 for inode 5 is 2^63 + (1 << 8) +
    // 5.
    const uint64_t reference = kOwnReference | (++shard.next << kShardBits) | shard_index(inode);
    shard.inode_of[reference] = inode;
    return reference;
}

LinkNames::Linked& LinkNames::add_linked(Shard& shard, uint64_t inode) {
    Linked& linked = shard.linked[inode];
    // operator[] inserts the entry first, then the release store publishes the new count to the
    // lock-free checks that load it with acquire.
    shard.size.store(shard.linked.size(), std::memory_order_release);
    return linked;
}

void LinkNames::drop_if_unnamed(Shard& shard,
                                std::unordered_map<uint64_t, Linked>::iterator linked) {
    // An inode stays listed while a listed name or an unlisted holder remains; once dropped, the
    // shard can fall back to size 0 and its fast paths resume.
    if (!linked->second.names.empty() || linked->second.unlisted_holder) return;
    shard.linked.erase(linked);
    shard.size.store(shard.linked.size(), std::memory_order_release);
}

uint64_t LinkNames::list(Shard& shard, uint64_t inode, Linked& linked, uint64_t place,
                         bool created) {
    // A name already listed keeps its reference, so repeated calls for one name agree.
    for (const Name& known : linked.names)
        if (known.place == place) return known.reference;
    uint64_t reference;
    // An unlisted name that is not new can only be the holder: it keeps the inode and is listed
    // from now on.
    if (linked.unlisted_holder && !created) {
        linked.unlisted_holder = false;  // this is the holder
        reference = inode;
    } else {
        // Only one name may carry the inode itself; e.g. if name a of inode 5 is listed with
        // reference 5 and name b arrives, inode_taken is true and b gets a minted reference.
        const bool inode_taken = linked.unlisted_holder ||
                                 std::any_of(linked.names.begin(), linked.names.end(),
                                             [&](const Name& n) { return n.reference == inode; });
        reference = inode_taken ? new_reference(shard, inode) : inode;
    }
    linked.names.push_back({place, reference});
    return reference;
}

uint64_t LinkNames::reference(uint64_t inode, nlink_t links, uint64_t parent, std::string_view name,
                              bool created) {
    Shard& shard = shard_of(inode);
    // Most files have one link and the volume few linked ones: no lock for them.
    if (links == 1 && shard.size.load(std::memory_order_acquire) == 0) return inode;
    std::lock_guard lock(shard.mutex);
    const auto found = shard.linked.find(inode);
    if (found != shard.linked.end())
        return list(shard, inode, found->second, place_of(parent, name), created);
    // With the link count unknown (0) or one and no entry, the name is the inode's only one as far
    // as the table knows.
    if (links <= 1) return inode;
    // A name just made has an older one, which kept the inode as its reference.
    Linked& linked = add_linked(shard, inode);
    // With created false, no older name holds the inode, so the first name listed takes it through
    // list's inode_taken check.
    linked.unlisted_holder = created;
    return list(shard, inode, linked, place_of(parent, name), created);
}

LinkNames::Walk::Walk() {
    void* bits = mmap(nullptr, kBitmapBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // On failure bits_ stays null, and met falls back to the per-shard sets for every inode.
    if (bits != MAP_FAILED) bits_ = static_cast<uint64_t*>(bits);
}

LinkNames::Walk::~Walk() {
    if (bits_ != nullptr) munmap(bits_, kBitmapBytes);
}

bool LinkNames::Walk::met(uint64_t inode, std::mutex& shard_mutex) {
    if (bits_ != nullptr && inode < kBitmapInodes) {
        const uint64_t bit = uint64_t{1} << (inode & 63);
        // fetch_or sets the bit and returns the word from before, so for each inode exactly one
        // caller sees the bit clear, even across threads.
        return (__atomic_fetch_or(&bits_[inode >> 6], bit, __ATOMIC_RELAXED) & bit) != 0;
    }
    std::lock_guard lock(shard_mutex);
    // The fallback set is chosen by the inode's shard and guarded by that shard's mutex, which the
    // caller passes in.
    return !met_[shard_index(inode)].inodes.insert(inode).second;
}

uint64_t LinkNames::walked(Walk& walk, int dir_fd, uint64_t inode, uint64_t parent,
                           std::string_view name) {
    Shard& shard = shard_of(inode);
    const bool first = !walk.met(inode, shard.mutex);
    if (first && shard.size.load(std::memory_order_acquire) == 0) return inode;
    Walk::Met& met = walk.met_[shard_index(inode)];
    std::lock_guard lock(shard.mutex);
    if (shard.size.load(std::memory_order_relaxed) != 0) {
        if (const auto found = shard.linked.find(inode); found != shard.linked.end())
            // After the first name that this walk left holding the inode, a name not listed is
            // a further one.
            return list(shard, inode, found->second, place_of(parent, name),
                        !first && met.held_unlisted.contains(inode));
    }
    // On a first meeting of an unlisted inode, the inode is the reference, and the link count is
    // not read.
    if (first) return inode;
    // Met again: a file that moved while the walk went on, unless it has more links.
    struct stat st {};
    // If the stat fails, another inode now has the name, or the inode has one link, then the inode
    // moved during the walk: this is the same name, so it keeps the inode.
    if (fstatat(dir_fd, name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_ino != inode ||
        st.st_nlink <= 1)
        return inode;
    // A second name: the first one met keeps the inode.
    Linked& linked = add_linked(shard, inode);
    // The first name met was not recorded by place, so it stays the unlisted holder; created true
    // makes list mint a reference for this name.
    linked.unlisted_holder = true;
    met.held_unlisted.insert(inode);
    return list(shard, inode, linked, place_of(parent, name), true);
}

uint64_t LinkNames::removed(uint64_t inode, uint64_t parent, std::string_view name) {
    Shard& shard = shard_of(inode);
    if (shard.size.load(std::memory_order_acquire) == 0) return inode;
    std::lock_guard lock(shard.mutex);
    const auto found = shard.linked.find(inode);
    if (found == shard.linked.end()) return inode;
    Linked& linked = found->second;
    const uint64_t place = place_of(parent, name);
    uint64_t reference = inode;
    const auto known = std::find_if(linked.names.begin(), linked.names.end(),
                                    [&](const Name& n) { return n.place == place; });
    if (known != linked.names.end()) {
        reference = known->reference;
        // Once the mapping is erased, inode_of answers a removed minted reference with the
        // reference itself.
        if (reference != inode) shard.inode_of.erase(reference);
        linked.names.erase(known);
    } else {
        // The reference returned stays the inode itself here.
        linked.unlisted_holder = false;  // the holder of the inode's own reference went
    }
    drop_if_unnamed(shard, found);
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
    const uint64_t old_place = place_of(from_parent, from);
    for (Name& known : linked.names)
        if (known.place == old_place) {
            known.place = place_of(to_parent, to);
            // The reference follows the name across the rename; only its place changes.
            return known.reference;
        }
    // Not listed: the holder moved, listed from now on.
    return list(shard, inode, linked, place_of(to_parent, to), false);
}

bool LinkNames::has_name(uint64_t inode, uint64_t parent, std::string_view name) {
    Shard& shard = shard_of(inode);
    if (shard.size.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard lock(shard.mutex);
    const auto found = shard.linked.find(inode);
    const uint64_t place = place_of(parent, name);
    return found != shard.linked.end() &&
           std::any_of(found->second.names.begin(), found->second.names.end(),
                       [&](const Name& n) { return n.place == place; });
}

bool LinkNames::held_unlisted(uint64_t inode) {
    Shard& shard = shard_of(inode);
    if (shard.size.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard lock(shard.mutex);
    const auto found = shard.linked.find(inode);
    return found != shard.linked.end() && found->second.unlisted_holder;
}

uint64_t LinkNames::inode_of(uint64_t reference) {
    // A reference without the top bit is an inode. A minted one shares its inode's low bits, so
    // shard_of(reference) picks the inode's shard.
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
    // operator[] builds the table on the first call. std::map nodes never move, so the returned
    // reference stays valid after the lock is released and across later inserts.
    return (*tables)[{drive.folder, drive.device}];
}

bool is_folder_entry(int dir_fd, const char* name, const struct stat& own) {
    if (S_ISDIR(own.st_mode)) return true;
    struct stat target {};
    // fstatat without AT_SYMLINK_NOFOLLOW follows the link, and AT_NO_AUTOMOUNT keeps it from
    // triggering an automount; a target that cannot be read counts as not a folder.
    return S_ISLNK(own.st_mode) && fstatat(dir_fd, name, &target, AT_NO_AUTOMOUNT) == 0 &&
           S_ISDIR(target.st_mode);
}

}  // namespace kavo::os::host
