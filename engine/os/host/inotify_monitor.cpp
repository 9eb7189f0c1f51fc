// The change monitor over inotify, for processes without the rights for fanotify: one watch per
// folder of the volume, each with the names and inodes of its entries, since inotify reports
// names only. Those entries are the tree as the journal described it: when the kernel's queue
// overflows, a walk of the volume writes what changed meanwhile.
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "change_monitor.h"
#include "host.h"
#include "mapping.h"
#include "tree_diff.h"

namespace kavo::os::host {
namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_CLOSE_WRITE | IN_ONLYDIR | IN_EXCL_UNLINK;

struct Entry {
    uint64_t frn = 0;
    bool is_directory = false;
};

using Entries = std::unordered_map<std::string, Entry>;

struct Watch {
    uint64_t frn = 0;
    int parent_wd = -1;  // -1 for the volume's root
    std::string name;    // the root's: the volume's folder
    Entries entries;
};

// The first half of a move, waiting for its second half.
struct MovedFrom {
    uint32_t cookie;
    int wd;
    std::string name;
    Entry entry;
};

class InotifyMonitor final : public ChangeMonitor {
public:
    InotifyMonitor(const Drive& drive, UsnJournalStore& store, UniqueFd fd)
        : drive_(drive),
          store_(store),
          names_(link_names(drive)),
          owned_fd_(std::move(fd)),
          fd_(owned_fd_.get()) {}

    bool start(int root_fd, uint64_t root_frn) {
        root_frn_ = root_frn;
        root_wd_ = add_watch(root_fd, root_frn, -1, drive_.folder);
        if (root_wd_ < 0) return false;
        add_tree(root_fd, root_wd_, false);
        return thread_.start(fd_, [this] { drain(); });
    }

    void overflow_for_test(const std::function<void()>& changes) override {
        thread_.overflow_for_test(changes);
    }
    uint64_t overflows() const override { return thread_.overflows(); }

private:
    int watch_folder(int folder_fd);
    int add_watch(int folder_fd, uint64_t frn, int parent_wd, std::string_view name);
    void add_tree(int folder_fd, int wd, bool record);
    void remove_tree(uint64_t frn, int parent_wd, std::string_view name);
    std::string path_of(int wd) const;
    void drain();
    bool handle_events(const char* events, size_t length);
    void recover();
    bool rewalk(std::vector<char>& pending);
    void handle(const inotify_event& event);
    void handle_created(int wd, const std::string& name);
    void handle_moved(const MovedFrom& from, int wd, const std::string& name);
    bool list_folder(int wd, Entries& out) const;
    void resync(int wd, const Entries& now);
    void flush_moved_out();
    void resync_unresolved();
    void append(uint64_t frn, uint64_t parent, uint32_t reason, bool is_directory,
                std::string_view name);
    void forget_holder(uint64_t frn, uint64_t parent);
    void forget_name(const Entry& entry, uint64_t parent, std::string_view name);

    const Drive drive_;
    UsnJournalStore& store_;
    LinkNames& names_;
    const UniqueFd owned_fd_;
    const int fd_;
    uint64_t root_frn_ = 0;
    int root_wd_ = -1;
    std::unordered_map<int, Watch> watches_;
    std::unordered_map<uint64_t, int> wd_of_folder_;
    std::optional<MovedFrom> moved_from_;
    // Folders with a created entry that its path no longer led to when its event was read.
    std::unordered_set<int> unresolved_;
    // frn → the folder the journal last created or moved it in. Entries are learnt by asking the
    // disk, which may be ahead of the events: a delete or write read after its inode was reused
    // and learnt elsewhere would take the new holder's record away, so it is not written.
    std::unordered_map<uint64_t, uint64_t> holders_;
    MonitorThread thread_;
};

void InotifyMonitor::append(uint64_t frn, uint64_t parent, uint32_t reason, bool is_directory,
                            std::string_view name) {
    const auto holder = holders_.find(frn);
    const bool reused = holder != holders_.end() && holder->second != parent;
    if (reason & (usn_reason::file_create | usn_reason::rename_new_name)) {
        holders_[frn] = parent;
    } else if (reused) {
        return;  // a change to what the inode was before
    } else if ((reason & usn_reason::file_delete) && holder != holders_.end()) {
        holders_.erase(holder);
    }
    store_.append({frn, parent, reason, attributes_for(is_directory), from_host_name(name)});
}

void InotifyMonitor::forget_holder(uint64_t frn, uint64_t parent) {
    if (const auto holder = holders_.find(frn);
        holder != holders_.end() && holder->second == parent)
        holders_.erase(holder);
}

// A name gone from the folder `parent`: its reference is forgotten with it.
void InotifyMonitor::forget_name(const Entry& entry, uint64_t parent, std::string_view name) {
    names_.removed(names_.inode_of(entry.frn), parent, name);
}

// The watch of an open folder: a new one, or the one it has already.
int InotifyMonitor::watch_folder(int folder_fd) {
    const std::string proc_path = "/proc/self/fd/" + std::to_string(folder_fd);
    const int wd = inotify_add_watch(fd_, proc_path.c_str(), kWatchMask);
    if (wd < 0) fail_errno();
    return wd;
}

int InotifyMonitor::add_watch(int folder_fd, uint64_t frn, int parent_wd, std::string_view name) {
    const int wd = watch_folder(folder_fd);
    if (wd < 0) return -1;
    Watch& watch = watches_[wd];
    watch.frn = frn;
    watch.parent_wd = parent_wd;
    watch.name = name;
    wd_of_folder_[frn] = wd;
    return wd;
}

// Watches every folder beneath the folder of `wd` and learns every entry; with `record`, also
// journals each entry as created (content that came before the watches could see it).
void InotifyMonitor::add_tree(int folder_fd, int wd, bool record) {
    std::unordered_map<uint64_t, int> wd_of;
    wd_of[watches_[wd].frn] = wd;
    walk_subtree(
        folder_fd, watches_[wd].frn, drive_.device, names_, record, [&](const SubtreeEntry& entry) {
            const auto parent = wd_of.find(entry.parent_frn);
            if (parent == wd_of.end()) return;
            watches_[parent->second].entries[std::string(entry.name)] = {entry.frn,
                                                                         entry.is_directory};
            if (record)
                append(entry.frn, entry.parent_frn, usn_reason::file_create | usn_reason::close,
                       entry.is_directory, entry.name);
            if (entry.is_directory && entry.fd >= 0) {
                const int child = add_watch(entry.fd, entry.frn, parent->second, entry.name);
                if (child >= 0) wd_of[entry.frn] = child;
            }
        });
}

// Unwatches the folder that was `name` in the folder of `parent_wd`, and everything beneath it;
// not a folder that has its inode now (inodes are reused), which has a place of its own.
void InotifyMonitor::remove_tree(uint64_t frn, int parent_wd, std::string_view name) {
    const auto top = wd_of_folder_.find(frn);
    if (top == wd_of_folder_.end()) return;
    if (const Watch& watch = watches_[top->second];
        watch.parent_wd != parent_wd || watch.name != name)
        return;
    std::vector<int> doomed{top->second};
    for (size_t i = 0; i < doomed.size(); ++i)
        for (const auto& [wd, watch] : watches_)
            if (watch.parent_wd == doomed[i]) doomed.push_back(wd);
    for (const int wd : doomed) {
        inotify_rm_watch(fd_, wd);
        const Watch& watch = watches_[wd];
        for (const auto& [entry_name, entry] : watch.entries) {
            forget_holder(entry.frn, watch.frn);
            forget_name(entry, watch.frn, entry_name);
        }
        wd_of_folder_.erase(watch.frn);
        watches_.erase(wd);
    }
}

std::string InotifyMonitor::path_of(int wd) const {
    std::vector<const std::string*> names;
    for (auto found = watches_.find(wd); found != watches_.end();
         found = watches_.find(found->second.parent_wd))
        names.push_back(&found->second.name);
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty() && path.back() != '/') path += '/';
        path += **name;
    }
    return path;
}

void InotifyMonitor::drain() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = read(fd_, buffer, sizeof buffer);
        if (length <= 0) break;
        if (thread_.dropping()) continue;
        const auto size = static_cast<size_t>(length);
        if (handle_events(buffer, size)) recover();
    }
    if (thread_.take_overflow()) recover();
    // Both halves of a move are queued by one call, so an unpaired half left the volume.
    flush_moved_out();
    resync_unresolved();
}

// A folder (or one above it) that moved after an entry was created in it, before the event was
// read: once the move's own event is handled too, the folder's path leads to it again.
void InotifyMonitor::resync_unresolved() {
    for (auto wd = unresolved_.begin(); wd != unresolved_.end();) {
        Entries now;
        if (!watches_.contains(*wd)) {
            wd = unresolved_.erase(wd);
        } else if (list_folder(*wd, now)) {
            const int resolved = *wd;
            wd = unresolved_.erase(wd);
            resync(resolved, now);
        } else {
            ++wd;  // its move is not read yet
        }
    }
}

// Handles whole events; stops at an overflow, and answers whether it met one.
bool InotifyMonitor::handle_events(const char* events, size_t length) {
    for (size_t offset = 0; offset + sizeof(inotify_event) <= length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + offset);
        offset += sizeof(inotify_event) + event->len;
        if (event->mask & IN_Q_OVERFLOW) return true;
        handle(*event);
    }
    return false;
}

// The events before an overflow are lost, and those read until a walk begins tell of changes
// that it sees the outcome of. A walk of the volume finds what changed; the events read during
// it, replayed after it, bring the journal to what the disk holds now: each handler asks the
// disk, so one whose outcome the walk already saw writes nothing wrong. Another overflow among
// them walks again.
void InotifyMonitor::recover() {
    std::vector<char> pending;
    while (!thread_.stopping()) {
        thread_.count_overflow();
        // The first half of a move goes back into its folder's entries: the tree the walk is
        // compared with still holds it, and so does the journal.
        if (moved_from_) {
            if (const auto source = watches_.find(moved_from_->wd); source != watches_.end())
                source->second.entries[moved_from_->name] = moved_from_->entry;
            moved_from_.reset();
        }
        pending.clear();
        if (!rewalk(pending)) {
            store_.mark_gap();  // the volume's folder itself is gone
            return;
        }
        if (!handle_events(pending.data(), pending.size())) return;
    }
}

// Watches and learns the volume anew, writes the differences from the entries known before,
// and keeps reading the kernel's queue into `pending` meanwhile.
bool InotifyMonitor::rewalk(std::vector<char>& pending) {
    const UniqueFd root(open(drive_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!root || fstat(root.get(), &st) != 0 || st.st_ino != root_frn_) return false;
    const int root_wd = watch_folder(root.get());
    if (root_wd < 0) return false;
    std::unordered_map<int, Watch> watches;
    std::unordered_map<uint64_t, int> wd_of_folder;
    watches[root_wd] = Watch{root_frn_, -1, drive_.folder, {}};
    wd_of_folder[root_frn_] = root_wd;
    std::vector<TreeEntry> after;
    QueueDrain drain(fd_);
    walk_subtree(
        root.get(), root_frn_, drive_.device, names_, false, [&](const SubtreeEntry& entry) {
            const auto parent = wd_of_folder.find(entry.parent_frn);
            if (parent == wd_of_folder.end()) return;
            // Node keys keep their place, so the walk's entries name them.
            const auto placed =
                watches[parent->second]
                    .entries
                    .insert_or_assign(std::string(entry.name), Entry{entry.frn, entry.is_directory})
                    .first;
            after.push_back({entry.frn, entry.parent_frn, placed->first, entry.is_directory});
            if (!entry.is_directory || entry.fd < 0) return;
            const int wd = watch_folder(entry.fd);
            if (wd < 0) return;
            // A folder met twice (it moved during the walk) keeps the entries met so far.
            Watch& watch = watches[wd];
            watch.frn = entry.frn;
            watch.parent_wd = parent->second;
            watch.name = entry.name;
            wd_of_folder[entry.frn] = wd;
        });
    drain.finish(pending);

    std::vector<TreeEntry> before;
    for (const auto& [wd, watch] : watches_)
        for (const auto& [name, entry] : watch.entries)
            before.push_back({entry.frn, watch.frn, name, entry.is_directory});
    // The differences place every inode anew, whatever held it before.
    holders_.clear();
    write_tree_differences(
        before, after, root_frn_,
        [this](uint64_t frn, uint64_t parent, uint32_t reason, bool is_directory,
               std::string_view name) { append(frn, parent, reason, is_directory, name); });
    for (const auto& [wd, watch] : watches_)
        if (!watches.contains(wd)) inotify_rm_watch(fd_, wd);
    watches_ = std::move(watches);
    wd_of_folder_ = std::move(wd_of_folder);
    root_wd_ = root_wd;
    return true;
}

void InotifyMonitor::handle(const inotify_event& event) {
    const std::string name = event.len > 0 ? std::string(event.name) : std::string();
    if (moved_from_ && !((event.mask & IN_MOVED_TO) && event.cookie == moved_from_->cookie))
        flush_moved_out();
    if (event.mask & IN_IGNORED) {
        const auto found = watches_.find(event.wd);
        if (found != watches_.end()) {
            // Its inode may be another folder's now.
            if (const auto folder = wd_of_folder_.find(found->second.frn);
                folder != wd_of_folder_.end() && folder->second == event.wd)
                wd_of_folder_.erase(folder);
            watches_.erase(found);
        }
        return;
    }
    const auto found = watches_.find(event.wd);
    if (found == watches_.end() || name.empty()) return;
    Watch& watch = found->second;
    if (event.mask & IN_CREATE) {
        handle_created(event.wd, name);
    } else if (event.mask & IN_DELETE) {
        const auto entry = watch.entries.find(name);
        if (entry == watch.entries.end()) return;
        append(entry->second.frn, watch.frn, usn_reason::file_delete, entry->second.is_directory,
               name);
        forget_name(entry->second, watch.frn, name);
        watch.entries.erase(entry);
    } else if (event.mask & IN_MOVED_FROM) {
        const auto entry = watch.entries.find(name);
        if (entry == watch.entries.end()) return;
        moved_from_ = MovedFrom{event.cookie, event.wd, name, entry->second};
        watch.entries.erase(entry);
    } else if (event.mask & IN_MOVED_TO) {
        if (moved_from_) {
            const MovedFrom from = std::move(*moved_from_);
            moved_from_.reset();
            handle_moved(from, event.wd, name);
        } else {
            handle_created(event.wd, name);  // moved in from outside the volume
        }
    } else if (event.mask & IN_CLOSE_WRITE) {
        const auto entry = watch.entries.find(name);
        if (entry == watch.entries.end()) return;
        append(entry->second.frn, watch.frn, usn_reason::data_extend | usn_reason::close, false,
               name);
    }
}

void InotifyMonitor::handle_created(int wd, const std::string& name) {
    const std::string path = path_of(wd) + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        // Deleted since (its delete follows), or the folder moved since (its move follows).
        unresolved_.insert(wd);
        return;
    }
    if (st.st_dev != drive_.device) return;
    Watch& watch = watches_[wd];
    // Kinds and references as the volume's enumeration gives them.
    const bool is_directory = is_folder_entry(AT_FDCWD, path.c_str(), st);
    const uint64_t frn = S_ISDIR(st.st_mode)
                             ? st.st_ino
                             : names_.reference(st.st_ino, st.st_nlink, watch.frn, name, true);
    if (const auto old = watch.entries.find(name);
        old != watch.entries.end() && old->second.frn != frn) {
        append(old->second.frn, watch.frn, usn_reason::file_delete, old->second.is_directory, name);
        forget_name(old->second, watch.frn, name);
    }
    watch.entries[name] = {frn, is_directory};
    append(frn, watch.frn, usn_reason::file_create | usn_reason::close, is_directory, name);
    if (!S_ISDIR(st.st_mode)) return;
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    const int child = add_watch(folder, st.st_ino, wd, name);
    if (child >= 0) add_tree(folder, child, true);
    close(folder);
}

// Entries are learnt by looking names up when their events are read, which may be after later
// changes to the same names: a move whose destination no longer holds what the table says was
// moved is decided by what both folders hold now.
void InotifyMonitor::handle_moved(const MovedFrom& from, int wd, const std::string& name) {
    const auto source = watches_.find(from.wd);
    const uint64_t from_parent = source != watches_.end() ? source->second.frn : 0;
    struct stat st {};
    const std::string path = path_of(wd) + "/" + name;
    Entries now;
    if ((lstat(path.c_str(), &st) != 0 || st.st_ino != names_.inode_of(from.entry.frn)) &&
        list_folder(wd, now)) {
        append(from.entry.frn, from_parent, usn_reason::file_delete, from.entry.is_directory,
               from.name);
        forget_name(from.entry, from_parent, from.name);
        if (from.entry.is_directory) remove_tree(from.entry.frn, from.wd, from.name);
        resync(wd, now);
        if (Entries there; from.wd != wd && list_folder(from.wd, there)) resync(from.wd, there);
        return;
    }
    Watch& target = watches_[wd];
    if (const auto replaced = target.entries.find(name);
        replaced != target.entries.end() && replaced->second.frn != from.entry.frn) {
        append(replaced->second.frn, target.frn, usn_reason::file_delete,
               replaced->second.is_directory, name);
        forget_name(replaced->second, target.frn, name);
        if (replaced->second.is_directory) remove_tree(replaced->second.frn, wd, name);
    }
    names_.moved(names_.inode_of(from.entry.frn), from_parent, from.name, target.frn, name);
    append(from.entry.frn, from_parent, usn_reason::rename_old_name, from.entry.is_directory,
           from.name);
    append(from.entry.frn, target.frn, usn_reason::rename_new_name, from.entry.is_directory, name);
    watches_[wd].entries[name] = from.entry;
    if (!from.entry.is_directory) return;
    if (const auto moved = wd_of_folder_.find(from.entry.frn); moved != wd_of_folder_.end()) {
        Watch& folder = watches_[moved->second];
        folder.parent_wd = wd;
        folder.name = name;
    }
}

// What the folder of `wd` holds now; false when its path no longer leads to it.
bool InotifyMonitor::list_folder(int wd, Entries& out) const {
    const auto watch = watches_.find(wd);
    if (watch == watches_.end()) return false;
    const int fd = open(path_of(wd).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    DIR* dir = fstat(fd, &st) == 0 && st.st_ino == watch->second.frn ? fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        close(fd);
        return false;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." ||
            fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != drive_.device)
            continue;
        const uint64_t frn = S_ISDIR(st.st_mode) ? st.st_ino
                                                 : names_.reference(st.st_ino, st.st_nlink,
                                                                    watch->second.frn, name, false);
        out[std::string(name)] = {frn, is_folder_entry(fd, entry->d_name, st)};
    }
    closedir(dir);
    return true;
}

// Brings the folder's entries in line with what it holds now, journaling the differences.
void InotifyMonitor::resync(int wd, const Entries& now) {
    Watch& watch = watches_[wd];
    for (auto entry = watch.entries.begin(); entry != watch.entries.end();) {
        const auto found = now.find(entry->first);
        if (found != now.end() && found->second.frn == entry->second.frn) {
            ++entry;
            continue;
        }
        if (entry->second.is_directory) remove_tree(entry->second.frn, wd, entry->first);
        // An inode the folder already holds under a name it keeps (reused, or a link) keeps its
        // record: a delete would take that entry away. One under a name not learnt yet is
        // created again below, after this delete, if it is still there by then.
        const uint64_t frn = entry->second.frn;
        const bool kept_elsewhere = std::any_of(now.begin(), now.end(), [&](const auto& held) {
            const auto kept = watch.entries.find(held.first);
            return held.second.frn == frn && kept != watch.entries.end() && kept->second.frn == frn;
        });
        if (!kept_elsewhere) {
            append(frn, watch.frn, usn_reason::file_delete, entry->second.is_directory,
                   entry->first);
            forget_name(entry->second, watch.frn, entry->first);
        }
        entry = watch.entries.erase(entry);
    }
    for (const auto& [name, entry] : now)
        if (!watch.entries.contains(name)) handle_created(wd, name);
}

void InotifyMonitor::flush_moved_out() {
    if (!moved_from_) return;
    const MovedFrom from = std::move(*moved_from_);
    moved_from_.reset();
    const auto source = watches_.find(from.wd);
    if (source == watches_.end()) return;
    append(from.entry.frn, source->second.frn, usn_reason::file_delete, from.entry.is_directory,
           from.name);
    forget_name(from.entry, source->second.frn, from.name);
    if (from.entry.is_directory) remove_tree(from.entry.frn, from.wd, from.name);
}

}  // namespace

std::unique_ptr<ChangeMonitor> start_inotify_monitor(const Drive& drive, UsnJournalStore& store) {
    const UniqueFd root(open(drive.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!root || fstat(root.get(), &st) != 0) {
        fail_errno();
        return nullptr;
    }
    UniqueFd fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!fd) {
        fail_errno();
        return nullptr;
    }
    auto monitor = std::make_unique<InotifyMonitor>(drive, store, std::move(fd));
    if (!monitor->start(root.get(), st.st_ino)) return nullptr;
    return monitor;
}

}  // namespace kavo::os::host
