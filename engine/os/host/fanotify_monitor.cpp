// The change monitor over fanotify: one filesystem-wide mark reporting directory and object
// handles with names, narrowed to the volume's folder by following parent folders. With a
// bounded kernel queue it also keeps the tree as the journal described it, so that an overflow
// is recovered from by a walk of the volume.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "change_monitor.h"
#include "host.h"
#include "mapping.h"
#include "tree_diff.h"

namespace kavo::os::host {
namespace {

constexpr uint64_t kEventMask = FAN_CREATE | FAN_DELETE | FAN_RENAME | FAN_CLOSE_WRITE |
                                FAN_ATTRIB | FAN_DELETE_SELF | FAN_ONDIR;
// Parent links followed before a chain counts as broken.
constexpr int kMaxDepth = 4096;
// Folders known to lie outside the volume; forgotten wholesale past this size.
constexpr size_t kMaxOutsideFolders = 65536;
// Threads whose last event was a rename into the volume; forgotten wholesale past this size.
constexpr size_t kMaxRenamingThreads = 1024;
// Names gone again before their create was read, awaiting their next event; forgotten past this.
constexpr size_t kMaxGoneNames = 4096;

using Fd = UniqueFd;

// A directory or object as one information record names it.
struct Named {
    file_handle* handle = nullptr;
    uint64_t frn = 0;
    std::string_view name;
};

class FanotifyMonitor final : public QueueMonitor {
public:
    FanotifyMonitor(const Drive& drive, UsnJournalStore& store, Fd fan, Fd mount, uint64_t root,
                    bool whole_filesystem, long fs_magic, bool bounded_queue)
        : QueueMonitor(store, fan.get()),
          drive_(drive),
          names_(link_names(drive)),
          fan_(std::move(fan)),
          mount_(std::move(mount)),
          root_frn_(root),
          whole_filesystem_(whole_filesystem),
          fs_magic_(fs_magic) {
        if (bounded_queue) described_.emplace();
    }
    ~FanotifyMonitor() override { stop_thread(); }

    bool start() {
        // The mark is in place: what changes from here on is queued.
        if (described_) learn_tree({}, nullptr);
        return start_thread(true);
    }

private:
    struct Described {
        uint64_t parent = 0;
        std::string name;
        bool is_directory = false;
    };

    bool handle_events(const char* events, size_t length) override;
    bool rewalk(std::vector<char>& pending) override;
    std::optional<uint64_t> placed_in(uint64_t frn) const override {
        if (!described_) return std::nullopt;
        const auto known = described_->find(frn);
        if (known == described_->end()) return std::nullopt;
        return known->second.parent;
    }
    std::optional<Holding> holding(uint64_t frn, uint64_t parent) const override {
        if (!described_) return std::nullopt;
        const auto known = described_->find(frn);
        if (known == described_->end() || known->second.parent != parent) return std::nullopt;
        return Holding{known->second.name, known->second.is_directory};
    }
    void placed(uint64_t frn, uint64_t parent, uint32_t reason, bool is_directory,
                std::string_view name) override {
        if (!described_) return;
        if (reason & usn_reason::file_delete) {
            described_->erase(frn);  // what a folder held stays until the next walk, unreached
        } else if (!(reason & usn_reason::rename_old_name)) {
            (*described_)[frn] = {parent, std::string(name), is_directory};
        }
    }
    void learn_tree(const std::vector<TreeEntry>& before, std::vector<char>* pending);
    void handle(const fanotify_event_metadata& event, const char* raw);
    void handle_rename(const Named& from, const Named& to, const Named& object, bool is_directory,
                       pid_t thread);
    void handle_entry(uint64_t mask, const Named& parent, const Named& object, bool is_directory);
    void handle_self(uint64_t mask, const Named& object, bool is_directory, pid_t thread);
    void decide(pid_t thread, const Named* deleted);
    void replaced(uint64_t frn, uint64_t parent, std::string_view name, bool is_directory);
    void tick() override;
    struct Held {
        nlink_t links = 0;  // 0: the name no longer holds the object
        bool is_directory = false;
    };
    Held held_at(const Named& folder, std::string_view name, uint64_t inode,
                 bool is_directory) const;

    std::optional<uint64_t> decode_frn(file_handle* handle) const;
    Fd open_handle(file_handle* handle, int flags) const {
        return Fd(open_by_handle_at(mount_.get(), handle, flags | O_CLOEXEC));
    }
    bool inside(const Named& folder);
    bool inside_by_walking(const Named& folder);
    void remember_folder(uint64_t frn, uint64_t parent_frn);
    void forget_folder(uint64_t frn);
    const Drive drive_;
    LinkNames& names_;
    Fd fan_;
    Fd mount_;
    const uint64_t root_frn_;
    const bool whole_filesystem_;
    const long fs_magic_;
    // Folders inside the volume: frn → parent frn. Only the monitor thread touches these.
    std::unordered_map<uint64_t, uint64_t> folders_;
    std::unordered_set<uint64_t> outside_;
    // The destination of each thread's last rename into the volume. The object a rename
    // replaces is reported by the renaming thread right after the rename, with its link count
    // at zero and no name; the events of other threads, anywhere on the filesystem, may come
    // between the two.
    struct Destination {
        uint64_t parent = 0;
        std::string name;
        uint64_t moved = 0;
    };
    std::unordered_map<pid_t, Destination> last_destination_;
    // A nameless link-count change of a file whose other names are not all listed, right after
    // the thread's rename: the object the rename replaced, unless the thread's next event is the
    // delete of one of its names (an unlink reports the link count first). Decided by that event,
    // or on a tick once the thread has had time to report it.
    struct Undecided {
        uint64_t frn = 0;
        Destination destination;
        std::chrono::steady_clock::time_point since;
    };
    std::unordered_map<pid_t, Undecided> undecided_;
    // A name already gone when its create is read, as folder and name → inode: another name of
    // the inode may hold the inode's own reference, so nothing is written for it until its next
    // event says where it went (a delete: nowhere; a rename: its destination).
    std::unordered_map<std::string, uint64_t> gone_names_;
    static std::string place_key(uint64_t parent, std::string_view name) {
        std::string key(reinterpret_cast<const char*>(&parent), sizeof parent);
        key += name;
        return key;
    }
    // Whether the name was gone when its create was read; forgets it.
    bool forget_gone(uint64_t parent, std::string_view name, uint64_t inode) {
        const auto found = gone_names_.find(place_key(parent, name));
        if (found == gone_names_.end() || found->second != inode) return false;
        gone_names_.erase(found);
        return true;
    }
    // Whether the object still has a name somewhere.
    bool lives(const Named& object) const {
        const Fd fd = open_handle(object.handle, O_PATH);
        struct stat st {};
        return fd && fstat(fd.get(), &st) == 0 && st.st_nlink > 0;
    }
    // A create read for a name that holds the object no longer: true when it was so, remembered.
    bool gone_already(const Named& folder, std::string_view name, uint64_t inode,
                      const Held& held) {
        if (held.links != 0) return false;
        if (gone_names_.size() >= kMaxGoneNames) gone_names_.clear();
        gone_names_[place_key(folder.frn, name)] = inode;
        return true;
    }
    // frn → where the journal last placed it; only with a bounded queue, which can overflow.
    std::optional<std::unordered_map<uint64_t, Described>> described_;
};

std::optional<uint64_t> FanotifyMonitor::decode_frn(file_handle* handle) const {
    // The handle of a removed object no longer opens, so the inode is read from the handle's
    // layout where the filesystem's is known.
    uint32_t words[3] = {};
    std::memcpy(words, handle->f_handle, std::min<size_t>(handle->handle_bytes, sizeof words));
    // ext2/3/4: a 32-bit inode, then the generation (with the parent's after it in type 2).
    if (fs_magic_ == EXT4_SUPER_MAGIC && (handle->handle_type == 1 || handle->handle_type == 2) &&
        handle->handle_bytes >= 8)
        return words[0];
    // tmpfs: the generation, then the inode's low and high halves.
    if (fs_magic_ == TMPFS_MAGIC && handle->handle_bytes >= 12)
        return words[1] | (static_cast<uint64_t>(words[2]) << 32);
    // Any other filesystem: ask the object itself while it exists.
    const Fd fd = open_handle(handle, O_PATH);
    struct stat st {};
    if (!fd || fstat(fd.get(), &st) != 0) return std::nullopt;
    return st.st_ino;
}

void FanotifyMonitor::remember_folder(uint64_t frn, uint64_t parent_frn) {
    folders_[frn] = parent_frn;
    outside_.erase(frn);
}

void FanotifyMonitor::forget_folder(uint64_t frn) {
    folders_.erase(frn);
    outside_.erase(frn);
}

bool FanotifyMonitor::inside(const Named& folder) {
    if (whole_filesystem_) return true;
    uint64_t frn = folder.frn;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        if (frn == root_frn_) return true;
        if (outside_.contains(frn)) return false;
        const auto found = folders_.find(frn);
        if (found == folders_.end()) break;
        frn = found->second;
    }
    return inside_by_walking(folder);
}

// Follows ".." from the folder itself until the volume's root or the filesystem's root, and
// remembers the answer for every folder on the way.
bool FanotifyMonitor::inside_by_walking(const Named& folder) {
    Fd current = open_handle(folder.handle, O_PATH | O_DIRECTORY);
    if (!current) return false;  // gone, and never seen inside
    std::vector<std::pair<uint64_t, uint64_t>> chain;
    bool found_root = false;
    struct stat st {};
    if (fstat(current.get(), &st) != 0) return false;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        if (st.st_ino == root_frn_ && st.st_dev == drive_.device) {
            found_root = true;
            break;
        }
        Fd parent(openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat parent_st {};
        if (!parent || fstat(parent.get(), &parent_st) != 0) break;
        if (parent_st.st_ino == st.st_ino || parent_st.st_dev != drive_.device) break;
        chain.emplace_back(st.st_ino, parent_st.st_ino);
        current = std::move(parent);
        st = parent_st;
    }
    if (found_root) {
        for (const auto& [frn, parent] : chain) remember_folder(frn, parent);
    } else {
        if (outside_.size() + chain.size() > kMaxOutsideFolders) outside_.clear();
        for (const auto& link : chain) outside_.insert(link.first);
        outside_.insert(folder.frn);
    }
    return found_root;
}

bool FanotifyMonitor::handle_events(const char* events, size_t length) {
    // Events follow each other unpadded, so each one's metadata is copied out to be read.
    for (size_t offset = 0; offset + sizeof(fanotify_event_metadata) <= length;) {
        fanotify_event_metadata event;
        std::memcpy(&event, events + offset, sizeof event);
        if (event.event_len < sizeof event || offset + event.event_len > length) break;
        if (event.fd >= 0) close(event.fd);
        const char* raw = events + offset;
        offset += event.event_len;
        if (event.vers != FANOTIFY_METADATA_VERSION) continue;
        if (event.mask & FAN_Q_OVERFLOW) return true;
        handle(event, raw);
    }
    return false;
}

// Without a tree (an unlimited queue, which does not overflow) the journal cannot be mended.
bool FanotifyMonitor::rewalk(std::vector<char>& pending) {
    if (!described_) return false;
    // While its overflow event waits to be read, a queue that fills again drops events without
    // another one, so what follows that event may have gaps: replayed after the walk, a gap
    // leaves records of files long gone. What is queued now happened before the walk, which
    // finds its outcome, so it is read out unhandled; a loss after this shows its own overflow.
    char unread[64 * 1024];
    while (!stopping() && read(fan_.get(), unread, sizeof unread) > 0) continue;
    last_destination_.clear();
    undecided_.clear();
    gone_names_.clear();
    // Copied out, so that the tree's map is freed before the walk learns its successor.
    size_t name_bytes = 0;
    for (const auto& [frn, place] : *described_) name_bytes += place.name.size();
    TreeCopy before;
    before.reserve(described_->size(), name_bytes);
    for (const auto& [frn, place] : *described_)
        before.add(frn, place.parent, place.name, place.is_directory);
    *described_ = {};
    learn_tree(before.entries(), &pending);
    return true;
}

// Walks the volume into the tree; when recovering (`pending` given), reads the kernel's queue on
// into it meanwhile and writes the differences from `before` first.
void FanotifyMonitor::learn_tree(const std::vector<TreeEntry>& before, std::vector<char>* pending) {
    std::deque<std::string> names;  // the walk's names, which keep their place
    std::vector<TreeEntry> after;
    after.reserve(before.size() + before.size() / 8);
    std::optional<QueueDrain> drain;
    if (pending != nullptr) drain.emplace(fan_.get());
    // A folder of its own: a copy of the descriptor would share its place in the listing.
    const Fd root(openat(mount_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root)
        walk_subtree(
            root.get(), root_frn_, drive_.device, names_, false, [&](const SubtreeEntry& entry) {
                names.emplace_back(entry.name);
                after.push_back({entry.frn, entry.parent_frn, names.back(), entry.is_directory});
            });
    if (pending != nullptr) {
        drain->finish(*pending);
        // Straight to the store: the tree is learnt anew below.
        write_tree_differences(before, after, root_frn_,
                               [this](uint64_t frn, uint64_t parent, uint32_t reason,
                                      bool is_directory, std::string_view name) {
                                   store_.append({frn, parent, reason, attributes_for(is_directory),
                                                  from_host_name(name)});
                               });
    }
    described_->clear();
    folders_.clear();
    outside_.clear();
    for (const TreeEntry& entry : after) {
        (*described_)[entry.frn] = {entry.parent, std::string(entry.name), entry.is_directory};
        if (entry.is_directory) remember_folder(entry.frn, entry.parent);
    }
}

void FanotifyMonitor::handle(const fanotify_event_metadata& event, const char* raw) {
    Named with_name, object, from, to;
    const char* info = raw + event.metadata_len;
    const char* end = raw + event.event_len;
    while (info + sizeof(fanotify_event_info_header) <= end) {
        const auto* header = reinterpret_cast<const fanotify_event_info_header*>(info);
        if (header->len == 0 || info + header->len > end) break;
        const auto* fid = reinterpret_cast<const fanotify_event_info_fid*>(info);
        auto* handle = reinterpret_cast<file_handle*>(const_cast<unsigned char*>(fid->handle));
        Named named{handle, 0, {}};
        if (const auto frn = decode_frn(handle)) named.frn = *frn;
        if (header->info_type == FAN_EVENT_INFO_TYPE_DFID_NAME ||
            header->info_type == FAN_EVENT_INFO_TYPE_OLD_DFID_NAME ||
            header->info_type == FAN_EVENT_INFO_TYPE_NEW_DFID_NAME)
            named.name = reinterpret_cast<const char*>(handle->f_handle + handle->handle_bytes);
        switch (header->info_type) {
            case FAN_EVENT_INFO_TYPE_DFID_NAME: with_name = named; break;
            case FAN_EVENT_INFO_TYPE_OLD_DFID_NAME: from = named; break;
            case FAN_EVENT_INFO_TYPE_NEW_DFID_NAME: to = named; break;
            case FAN_EVENT_INFO_TYPE_FID: object = named; break;
            default: break;
        }
        info += header->len;
    }
    const bool is_directory = (event.mask & FAN_ONDIR) != 0;
    if (object.handle == nullptr || object.frn == 0) return;
    const bool nameless = with_name.handle == nullptr && from.handle == nullptr;
    decide(event.pid, (event.mask & FAN_DELETE) && !nameless ? &object : nullptr);
    if (nameless && (event.mask & (FAN_ATTRIB | FAN_DELETE_SELF))) {
        handle_self(event.mask, object, is_directory, event.pid);
        return;
    }
    // Any other event of the thread ends what its last rename can still be followed by.
    last_destination_.erase(event.pid);
    if (event.mask & FAN_RENAME) {
        if (from.handle != nullptr && to.handle != nullptr)
            handle_rename(from, to, object, is_directory, event.pid);
    } else if (event.mask & (FAN_CREATE | FAN_DELETE | FAN_CLOSE_WRITE)) {
        if (with_name.handle != nullptr && !with_name.name.empty() && with_name.name != ".")
            handle_entry(event.mask, with_name, object, is_directory);
    }
}

void FanotifyMonitor::handle_rename(const Named& from, const Named& to, const Named& object,
                                    bool is_directory, pid_t thread) {
    const bool from_inside = inside(from);
    const bool to_inside = inside(to);
    // A recovery walk may have passed a folder by while it moved, so the tree lacks it.
    const bool untold = described_ && !described_->contains(object.frn);
    if (to_inside) {
        if (last_destination_.size() >= kMaxRenamingThreads) last_destination_.clear();
        last_destination_[thread] = Destination{to.frn, std::string(to.name), object.frn};
    }
    // A name the journal never held moves as one made at its destination.
    const bool from_journal =
        from_inside && (is_directory || !forget_gone(from.frn, from.name, object.frn));
    if (from_journal && to_inside) {
        const uint64_t frn = names_.moved(object.frn, from.frn, from.name, to.frn, to.name);
        const bool kind = held_at(to, to.name, object.frn, is_directory).is_directory;
        append(frn, from.frn, usn_reason::rename_old_name, kind, from.name);
        append(frn, to.frn, usn_reason::rename_new_name, kind, to.name);
    } else if (from_journal) {
        append(names_.removed(object.frn, from.frn, from.name), from.frn, usn_reason::file_delete,
               is_directory, from.name);
    } else if (to_inside) {
        const Held held = held_at(to, to.name, object.frn, is_directory);
        if (!gone_already(to, to.name, object.frn, held))
            append(names_.reference(object.frn, held.links, to.frn, to.name, true), to.frn,
                   usn_reason::file_create, held.is_directory, to.name);
    }
    if (!is_directory) return;
    if (to_inside) {
        remember_folder(object.frn, to.frn);
    } else {
        forget_folder(object.frn);
    }
    if (to_inside && (!from_inside || untold)) {
        // A folder moved in from elsewhere on the filesystem brings its whole content along.
        const Fd folder = open_handle(object.handle, O_RDONLY | O_DIRECTORY);
        if (!folder) return;
        walk_subtree(folder.get(), object.frn, drive_.device, names_, true,
                     [this](const SubtreeEntry& entry) {
                         append(entry.frn, entry.parent_frn,
                                usn_reason::file_create | usn_reason::close, entry.is_directory,
                                entry.name);
                         if (entry.is_directory) remember_folder(entry.frn, entry.parent_frn);
                     });
    }
}

void FanotifyMonitor::handle_entry(uint64_t mask, const Named& parent, const Named& object,
                                   bool is_directory) {
    if (!inside(parent)) return;
    if (mask & (FAN_CREATE | FAN_DELETE)) {
        bool exists = (mask & FAN_DELETE) == 0;
        const bool merged = (mask & FAN_CREATE) && (mask & FAN_DELETE);
        if (merged) {
            // Merged: what the folder holds now under that name decides.
            const Fd folder = open_handle(parent.handle, O_PATH | O_DIRECTORY);
            const std::string name(parent.name);
            struct stat st {};
            exists = folder && fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                     st.st_ino == object.frn;
        }
        if (exists) {
            const Held held = held_at(parent, parent.name, object.frn, is_directory);
            if (gone_already(parent, parent.name, object.frn, held)) return;
            append(names_.reference(object.frn, held.links, parent.frn, parent.name, true),
                   parent.frn, usn_reason::file_create, held.is_directory, parent.name);
            if (is_directory) remember_folder(object.frn, parent.frn);
        } else {
            // Made and gone again while queued (merged), or gone when its create was read: the
            // journal holds it only if a recovery walk met it, and then under the inode's own
            // reference unless listed, which another name of a living inode may hold instead.
            const bool create_unread = merged || forget_gone(parent.frn, parent.name, object.frn);
            if (create_unread && !is_directory &&
                !names_.has_name(object.frn, parent.frn, parent.name) && lives(object))
                return;
            append(names_.removed(object.frn, parent.frn, parent.name), parent.frn,
                   usn_reason::file_delete, is_directory, parent.name);
            if (is_directory) forget_folder(object.frn);
        }
        return;
    }
    if (gone_names_.contains(place_key(parent.frn, parent.name))) return;
    append(names_.reference(object.frn, 0, parent.frn, parent.name, false), parent.frn,
           usn_reason::data_extend | usn_reason::close, is_directory, parent.name);
}

// What the volume's enumeration would read of `name` in `folder` while it holds the object
// `inode`: its link count, which decides its reference, and its kind (a link to a folder is one).
FanotifyMonitor::Held FanotifyMonitor::held_at(const Named& folder, std::string_view name,
                                               uint64_t inode, bool is_directory) const {
    if (is_directory) return {1, true};
    const Fd dir = open_handle(folder.handle, O_PATH | O_DIRECTORY);
    const std::string held(name);
    struct stat st {};
    if (!dir || fstatat(dir.get(), held.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        st.st_ino != inode)
        return {};
    return {st.st_nlink, is_folder_entry(dir.get(), held.c_str(), st)};
}

// A nameless link-count change or removal by a thread whose last event was a rename into the
// volume is the object the rename replaced: its last name was the rename's destination.
void FanotifyMonitor::handle_self(uint64_t mask, const Named& object, bool is_directory,
                                  pid_t thread) {
    const auto found = last_destination_.find(thread);
    if (found == last_destination_.end() || object.frn == found->second.moved) return;
    bool gone = (mask & FAN_DELETE_SELF) != 0;
    if (!gone) {
        const Fd fd = open_handle(object.handle, O_PATH);
        struct stat st {};
        gone = !fd || (fstat(fd.get(), &st) == 0 && st.st_nlink == 0);
    }
    // A file with other names keeps its links: the destination was one of its names, or maybe
    // the one not listed.
    if (!gone && !is_directory) {
        gone = names_.has_name(object.frn, found->second.parent, found->second.name);
        if (!gone && names_.held_unlisted(object.frn)) {
            if (undecided_.size() >= kMaxRenamingThreads) undecided_.clear();
            undecided_[thread] = {object.frn, std::move(found->second),
                                  std::chrono::steady_clock::now()};
            last_destination_.erase(found);
            return;
        }
    }
    if (!gone) return;
    const Destination destination = std::move(found->second);
    last_destination_.erase(found);
    replaced(object.frn, destination.parent, destination.name, is_directory);
}

void FanotifyMonitor::replaced(uint64_t frn, uint64_t parent, std::string_view name,
                               bool is_directory) {
    append(names_.removed(frn, parent, name), parent, usn_reason::file_delete, is_directory, name);
    if (is_directory) forget_folder(frn);
}

// The thread's next event after an undecided link-count change: the delete of that file's name
// (`deleted`) made it an unlink's; anything else, a replacement.
void FanotifyMonitor::decide(pid_t thread, const Named* deleted) {
    const auto found = undecided_.find(thread);
    if (found == undecided_.end()) return;
    const Undecided undecided = std::move(found->second);
    undecided_.erase(found);
    if (deleted == nullptr || deleted->frn != undecided.frn)
        replaced(undecided.frn, undecided.destination.parent, undecided.destination.name, false);
}

// An unlink reports its delete at once: a thread silent since has replaced the file.
void FanotifyMonitor::tick() {
    const auto settled = std::chrono::steady_clock::now() - std::chrono::milliseconds(500);
    for (auto undecided = undecided_.begin(); undecided != undecided_.end();) {
        if (undecided->second.since > settled) {
            ++undecided;
            continue;
        }
        replaced(undecided->second.frn, undecided->second.destination.parent,
                 undecided->second.destination.name, false);
        undecided = undecided_.erase(undecided);
    }
}

}  // namespace

std::unique_ptr<ChangeMonitor> start_fanotify_monitor(const Drive& drive, UsnJournalStore& store,
                                                      bool bounded_queue) {
    Fd mount(open(drive.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat root {};
    if (!mount || fstat(mount.get(), &root) != 0) {
        fail_errno();
        return nullptr;
    }
    struct statfs fs {};
    if (fstatfs(mount.get(), &fs) != 0) {
        fail_errno();
        return nullptr;
    }
    struct stat above {};
    const bool whole_filesystem = fstatat(mount.get(), "..", &above, 0) == 0 &&
                                  (above.st_dev != root.st_dev || above.st_ino == root.st_ino);
    // Events carry the thread that caused them, which pairs a rename with what it replaced.
    const unsigned int flags = FAN_CLASS_NOTIF | FAN_CLOEXEC | FAN_NONBLOCK | FAN_REPORT_DFID_NAME |
                               FAN_REPORT_FID | FAN_REPORT_TARGET_FID | FAN_REPORT_TID;
    // An unlimited queue keeps a busy filesystem from overflowing it; without the right for it
    // the queue is bounded, and the monitor keeps the tree it needs to recover from an overflow.
    Fd fan;
    if (!bounded_queue)
        fan = Fd(fanotify_init(flags | FAN_UNLIMITED_QUEUE, O_RDONLY | O_LARGEFILE));
    if (!fan) {
        bounded_queue = true;
        fan = Fd(fanotify_init(flags, O_RDONLY | O_LARGEFILE));
    }
    if (!fan || fanotify_mark(fan.get(), FAN_MARK_ADD | FAN_MARK_FILESYSTEM, kEventMask,
                              mount.get(), nullptr) != 0) {
        fail_errno();
        return nullptr;
    }
    auto monitor = std::make_unique<FanotifyMonitor>(drive, store, std::move(fan), std::move(mount),
                                                     root.st_ino, whole_filesystem,
                                                     static_cast<long>(fs.f_type), bounded_queue);
    if (!monitor->start()) return nullptr;
    return monitor;
}

}  // namespace kavo::os::host
