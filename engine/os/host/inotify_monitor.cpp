// The change monitor over inotify, for processes without the rights for fanotify: one watch per
// folder of the volume, each with the names and inodes of its entries, since inotify reports
// names only. Those entries are the tree as the journal described it: when the kernel's queue
// overflows, a walk of the volume writes what changed meanwhile. Folders beyond the user's limit
// of watches are walked on a period instead, and their differences written the same way.
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "change_monitor.h"
#include "folder_entries.h"
#include "host.h"
#include "mapping.h"
#include "tree_diff.h"

namespace kavo::os::host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_CLOSE_WRITE | IN_ONLYDIR | IN_EXCL_UNLINK;
// Unwatched folders are walked again after ten times their last walk took, within these bounds:
// their changes reach the journal within half a minute, at about a tenth of one core.
constexpr auto kShortestPeriod = std::chrono::seconds(5);
constexpr auto kLongestPeriod = std::chrono::seconds(25);
constexpr const char* kWatchLimit = "/proc/sys/fs/inotify/max_user_watches";

using Entry = FolderEntry;
using Entries = FolderEntries;

struct Watch {
    uint64_t frn = 0;
    int parent_wd = -1;  // -1 for the volume's root
    std::string name;    // the root's: the volume's folder
    Entries entries;
};

// A folder in a watched folder that could not be watched itself, with everything beneath it:
// walked on a period.
struct Polled {
    int parent_wd = -1;
    std::string name;
    std::deque<std::string> names;   // the names `entries` point into
    std::vector<TreeEntry> entries;  // as the journal last described them
    size_t folders = 1;              // its own included
};

// The first half of a move, waiting for its second half.
struct MovedFrom {
    uint32_t cookie;
    int wd;
    std::string name;
    Entry entry;
};

class InotifyMonitor final : public QueueMonitor {
public:
    InotifyMonitor(const Drive& drive, UsnJournalStore& store, UniqueFd fd)
        : QueueMonitor(store, fd.get()),
          drive_(drive),
          names_(link_names(drive)),
          owned_fd_(std::move(fd)),
          fd_(owned_fd_.get()) {}
    ~InotifyMonitor() override { stop_thread(); }

    bool start(int root_fd, uint64_t root_frn) {
        root_frn_ = root_frn;
        root_wd_ = add_watch(root_fd, root_frn, -1, drive_.folder);
        if (root_wd_ < 0) return false;
        add_tree(root_fd, root_frn, false, nullptr);
        return start_thread(true);
    }

    std::string notice() const override;

private:
    bool handle_events(const char* events, size_t length) override;
    void drained() override;
    void tick() override;
    bool rewalk(std::vector<char>& pending) override;
    std::optional<uint64_t> placed_in(uint64_t frn) const override;
    void placed(uint64_t frn, uint64_t parent, uint32_t reason, bool is_directory,
                std::string_view name) override;
    std::optional<Holding> holding(uint64_t frn, uint64_t parent) const override;

    int watch_folder(int folder_fd);
    int add_watch(int folder_fd, uint64_t frn, int parent_wd, std::string_view name);
    Polled& add_polled(uint64_t frn, int parent_wd, std::string_view name);
    void add_tree(int folder_fd, uint64_t frn, bool record, TreeCopy* after);
    void remove_tree(uint64_t frn, int parent_wd, std::string_view name);
    void take_folder(uint64_t frn, int parent_wd, std::string_view name, std::vector<int>& doomed);
    void refresh(uint64_t frn, Polled& polled);
    void count_polled();
    std::string path_of(int wd) const;
    void handle(const inotify_event& event, const std::string& name);
    void handle_created(int wd, const std::string& name);
    void handle_moved(const MovedFrom& from, int wd, const std::string& name);
    bool list_folder(int wd, Entries& out) const;
    void resync(int wd, const Entries& now);
    void flush_moved_out();
    void resync_unresolved();
    void forget_holder(uint64_t frn, uint64_t parent);
    void forget_name(const Entry& entry, uint64_t parent, std::string_view name);

    const Drive drive_;
    LinkNames& names_;
    const UniqueFd owned_fd_;
    const int fd_;
    uint64_t root_frn_ = 0;
    int root_wd_ = -1;
    std::unordered_map<int, Watch> watches_;
    boost::unordered_flat_map<uint64_t, int> wd_of_folder_;
    // The unwatched folders whose folders are watched, by frn.
    std::unordered_map<uint64_t, Polled> polled_;
    std::atomic<size_t> polled_folders_{0};  // read by notice() on other threads
    Clock::time_point next_poll_{};
    std::optional<MovedFrom> moved_from_;
    // Folders with a created entry that its path no longer led to when its event was read.
    std::unordered_set<int> unresolved_;
    // frn → the folder the journal last created or moved it in.
    boost::unordered_flat_map<uint64_t, uint64_t> holders_;
};

std::optional<uint64_t> InotifyMonitor::placed_in(uint64_t frn) const {
    const auto holder = holders_.find(frn);
    if (holder == holders_.end()) return std::nullopt;
    return holder->second;
}

void InotifyMonitor::placed(uint64_t frn, uint64_t parent, uint32_t reason, bool,
                            std::string_view) {
    if (reason & (usn_reason::file_create | usn_reason::rename_new_name)) {
        holders_[frn] = parent;
    } else if (reason & usn_reason::file_delete) {
        holders_.erase(frn);
    }
}

// Looked up in the folder's entries: asked only when an inode turns up in a second folder.
std::optional<QueueMonitor::Holding> InotifyMonitor::holding(uint64_t frn, uint64_t parent) const {
    if (const auto wd = wd_of_folder_.find(parent); wd != wd_of_folder_.end()) {
        std::optional<Holding> held;
        if (const auto watch = watches_.find(wd->second); watch != watches_.end())
            watch->second.entries.for_each([&](std::string_view name, const Entry& entry) {
                if (entry.frn == frn && !held)
                    held = Holding{std::string(name), entry.is_directory};
            });
        return held;
    }
    for (const auto& [top, polled] : polled_)
        for (const TreeEntry& entry : polled.entries)
            if (entry.frn == frn && entry.parent == parent)
                return Holding{std::string(entry.name), entry.is_directory};
    return std::nullopt;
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

std::string InotifyMonitor::notice() const {
    const size_t polled = polled_folders_.load();
    if (polled == 0) return {};
    uint64_t limit = 0;
    std::ifstream(kWatchLimit) >> limit;
    uint64_t suggested = 8192;
    while (suggested < 2 * (limit + polled)) suggested *= 2;
    return "Live updates check " + std::to_string(polled) +
           " folders every few seconds instead of at once: the limit of inotify watches "
           "(fs.inotify.max_user_watches" +
           (limit > 0 ? " = " + std::to_string(limit) : std::string()) +
           ") is reached. To follow every folder at once, raise it (sudo sysctl "
           "fs.inotify.max_user_watches=" +
           std::to_string(suggested) + ") and start KavoSearch again.";
}

// The watch of an open folder: a new one, or the one it has already.
int InotifyMonitor::watch_folder(int folder_fd) {
    const std::string proc_path = "/proc/self/fd/" + std::to_string(folder_fd);
    const int wd = inotify_add_watch(fd_, proc_path.c_str(), kWatchMask);
    if (wd < 0) fail_errno();
    return wd;
}

// A folder met twice (it moved during a walk) keeps the entries met so far.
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

Polled& InotifyMonitor::add_polled(uint64_t frn, int parent_wd, std::string_view name) {
    Polled& polled = polled_[frn];
    polled.parent_wd = parent_wd;
    polled.name = name;
    return polled;
}

void InotifyMonitor::count_polled() {
    size_t folders = 0;
    for (const auto& [frn, polled] : polled_) folders += polled.folders;
    polled_folders_.store(folders);
}

// Learns every entry beneath the folder `frn` (watched or polled already), watching each folder
// it can and polling the others; with `record`, also journals each entry as created (content
// that came before the watches could see it); with `after`, lists each entry as met.
void InotifyMonitor::add_tree(int folder_fd, uint64_t frn, bool record, TreeCopy* after) {
    std::unordered_map<uint64_t, int> wd_of;
    std::unordered_map<uint64_t, Polled*> polled_of;
    if (const auto watched = wd_of_folder_.find(frn); watched != wd_of_folder_.end())
        wd_of[frn] = watched->second;
    else if (const auto polled = polled_.find(frn); polled != polled_.end())
        polled_of[frn] = &polled->second;
    walk_subtree(folder_fd, frn, drive_.device, names_, record, [&](const SubtreeEntry& entry) {
        std::string_view name = entry.name;
        if (const auto parent = wd_of.find(entry.parent_frn); parent != wd_of.end()) {
            watches_[parent->second].entries.add(entry.name, {entry.frn, entry.is_directory});
            if (entry.is_directory && entry.fd >= 0) {
                if (const int child = add_watch(entry.fd, entry.frn, parent->second, entry.name);
                    child >= 0)
                    wd_of[entry.frn] = child;
                else
                    polled_of[entry.frn] = &add_polled(entry.frn, parent->second, entry.name);
            }
        } else if (const auto top = polled_of.find(entry.parent_frn); top != polled_of.end()) {
            Polled& polled = *top->second;
            name = polled.names.emplace_back(entry.name);
            polled.entries.push_back({entry.frn, entry.parent_frn, name, entry.is_directory});
            if (entry.is_directory) {
                ++polled.folders;
                polled_of[entry.frn] = &polled;
            }
        } else {
            return;
        }
        if (record)
            append(entry.frn, entry.parent_frn, usn_reason::file_create | usn_reason::close,
                   entry.is_directory, name);
        if (after != nullptr) after->add(entry.frn, entry.parent_frn, name, entry.is_directory);
    });
    for (const auto& [folder, wd] : wd_of) watches_[wd].entries.settle();
    count_polled();
}

// The folder that was `name` in the folder of `parent_wd`: a watched one joins `doomed`, a
// polled one is forgotten; not a folder that has its inode now (inodes are reused), which has a
// place of its own.
void InotifyMonitor::take_folder(uint64_t frn, int parent_wd, std::string_view name,
                                 std::vector<int>& doomed) {
    if (const auto watched = wd_of_folder_.find(frn); watched != wd_of_folder_.end()) {
        const Watch& watch = watches_.at(watched->second);
        if (watch.parent_wd == parent_wd && watch.name == name) doomed.push_back(watched->second);
        return;
    }
    const auto polled = polled_.find(frn);
    if (polled == polled_.end() || polled->second.parent_wd != parent_wd ||
        polled->second.name != name)
        return;
    for (const TreeEntry& entry : polled->second.entries) {
        forget_holder(entry.frn, entry.parent);
        forget_name({entry.frn, entry.is_directory}, entry.parent, entry.name);
    }
    polled_.erase(polled);
}

// Unwatches (or stops polling) the folder that was `name` in the folder of `parent_wd`, and
// everything beneath it, reached through each folder's own entries.
void InotifyMonitor::remove_tree(uint64_t frn, int parent_wd, std::string_view name) {
    std::vector<int> doomed;
    take_folder(frn, parent_wd, name, doomed);
    for (size_t i = 0; i < doomed.size(); ++i)
        watches_.at(doomed[i]).entries.for_each(
            [&](std::string_view entry_name, const Entry& entry) {
                if (entry.is_directory) take_folder(entry.frn, doomed[i], entry_name, doomed);
            });
    for (const int wd : doomed) {
        inotify_rm_watch(fd_, wd);
        const Watch& watch = watches_.at(wd);
        watch.entries.for_each([&](std::string_view entry_name, const Entry& entry) {
            forget_holder(entry.frn, watch.frn);
            forget_name(entry, watch.frn, entry_name);
        });
        wd_of_folder_.erase(watch.frn);
        watches_.erase(wd);
    }
    count_polled();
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

// Both halves of a move are queued by one call, so an unpaired half left the volume.
void InotifyMonitor::drained() {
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

bool InotifyMonitor::handle_events(const char* events, size_t length) {
    for (size_t offset = 0; offset + sizeof(inotify_event) <= length;) {
        // A replayed buffer keeps no alignment, so each event's head is copied out.
        inotify_event event;
        std::memcpy(&event, events + offset, sizeof event);
        const char* name = events + offset + sizeof(inotify_event);
        offset += sizeof(inotify_event) + event.len;
        if (offset > length) break;
        if (event.mask & IN_Q_OVERFLOW) return true;
        handle(event, event.len > 0 ? std::string(name, strnlen(name, event.len)) : std::string());
    }
    return false;
}

// The unwatched folders, walked again once their period has passed; the queue is drained
// meanwhile and its events handled after the differences, as in a recovery.
void InotifyMonitor::tick() {
    if (polled_.empty() || Clock::now() < next_poll_) return;
    const auto start = Clock::now();
    std::vector<char> pending;
    {
        QueueDrain drain(fd_);
        for (auto& [frn, polled] : polled_) refresh(frn, polled);
        drain.finish(pending);
    }
    next_poll_ = Clock::now() + std::clamp<Clock::duration>(10 * (Clock::now() - start),
                                                            kShortestPeriod, kLongestPeriod);
    count_polled();
    replay(pending);
}

// Writes what changed beneath a polled folder since the journal last described it.
void InotifyMonitor::refresh(uint64_t frn, Polled& polled) {
    const std::string path = path_of(polled.parent_wd) + "/" + polled.name;
    const UniqueFd folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    // Moved or gone: the events of its folder tell where, and its content goes along.
    if (!folder || fstat(folder.get(), &st) != 0 || st.st_ino != frn) return;
    std::deque<std::string> names;
    std::vector<TreeEntry> after;
    size_t folders = 1;
    walk_subtree(folder.get(), frn, drive_.device, names_, false, [&](const SubtreeEntry& entry) {
        after.push_back(
            {entry.frn, entry.parent_frn, names.emplace_back(entry.name), entry.is_directory});
        if (entry.is_directory) ++folders;
    });
    write_tree_differences(
        polled.entries, after, frn,
        [this](uint64_t frn, uint64_t parent, uint32_t reason, bool is_directory,
               std::string_view name) { append(frn, parent, reason, is_directory, name); });
    polled.names = std::move(names);
    polled.entries = std::move(after);
    polled.folders = folders;
}

// Watches and learns the volume anew and writes the differences from the entries known before.
bool InotifyMonitor::rewalk(std::vector<char>& pending) {
    // The first half of a move goes back into its folder's entries: the tree the walk is
    // compared with still holds it, and so does the journal.
    if (moved_from_) {
        if (const auto source = watches_.find(moved_from_->wd); source != watches_.end())
            source->second.entries.set(moved_from_->name, moved_from_->entry);
        moved_from_.reset();
    }
    const UniqueFd root(open(drive_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!root || fstat(root.get(), &st) != 0 || st.st_ino != root_frn_) return false;
    // The tree described so far, copied out so that its maps are freed before the walk builds
    // their successors in the same memory; the watches stay until the walk has met their folders.
    size_t described = 0, name_bytes = 0;
    std::vector<int> old_wds;
    old_wds.reserve(watches_.size());
    for (const auto& [wd, watch] : watches_) {
        old_wds.push_back(wd);
        described += watch.entries.size();
        watch.entries.for_each(
            [&](std::string_view name, const Entry&) { name_bytes += name.size(); });
    }
    for (const auto& [frn, polled] : polled_) {
        described += polled.entries.size();
        for (const TreeEntry& entry : polled.entries) name_bytes += entry.name.size();
    }
    TreeCopy before;
    before.reserve(described, name_bytes);
    for (const auto& [wd, watch] : watches_)
        watch.entries.for_each([&](std::string_view name, const Entry& entry) {
            before.add(entry.frn, watch.frn, name, entry.is_directory);
        });
    for (const auto& [frn, polled] : polled_)
        for (const TreeEntry& entry : polled.entries)
            before.add(entry.frn, entry.parent, entry.name, entry.is_directory);
    watches_ = {};
    polled_ = {};
    wd_of_folder_ = {};
    holders_ = {};  // the differences place every inode anew, whatever held it before
    unresolved_.clear();
    root_wd_ = add_watch(root.get(), root_frn_, -1, drive_.folder);
    if (root_wd_ < 0) return false;
    TreeCopy after;
    after.reserve(described + described / 8, name_bytes + name_bytes / 8);
    {
        QueueDrain drain(fd_);
        add_tree(root.get(), root_frn_, false, &after);
        drain.finish(pending);
    }
    write_tree_differences(
        before.entries(), after.entries(), root_frn_,
        [this](uint64_t frn, uint64_t parent, uint32_t reason, bool is_directory,
               std::string_view name) { append(frn, parent, reason, is_directory, name); });
    for (const int wd : old_wds)
        if (!watches_.contains(wd)) inotify_rm_watch(fd_, wd);
    return true;
}

void InotifyMonitor::handle(const inotify_event& event, const std::string& name) {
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
        const auto gone = watch.entries.erase(name);
        if (!gone) return;
        append(gone->frn, watch.frn, usn_reason::file_delete, gone->is_directory, name);
        forget_name(*gone, watch.frn, name);
        if (gone->is_directory) remove_tree(gone->frn, event.wd, name);
    } else if (event.mask & IN_MOVED_FROM) {
        const auto moved = watch.entries.erase(name);
        if (!moved) return;
        moved_from_ = MovedFrom{event.cookie, event.wd, name, *moved};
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
        if (!entry) return;
        append(entry->frn, watch.frn, usn_reason::data_extend | usn_reason::close, false, name);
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
    if (const auto old = watch.entries.find(name); old && old->frn != frn) {
        append(old->frn, watch.frn, usn_reason::file_delete, old->is_directory, name);
        forget_name(*old, watch.frn, name);
    }
    watch.entries.set(name, {frn, is_directory});
    append(frn, watch.frn, usn_reason::file_create | usn_reason::close, is_directory, name);
    if (!S_ISDIR(st.st_mode)) return;
    const UniqueFd folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return;
    if (add_watch(folder.get(), st.st_ino, wd, name) < 0) add_polled(st.st_ino, wd, name);
    add_tree(folder.get(), st.st_ino, true, nullptr);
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
        replaced && replaced->frn != from.entry.frn) {
        append(replaced->frn, target.frn, usn_reason::file_delete, replaced->is_directory, name);
        forget_name(*replaced, target.frn, name);
        if (replaced->is_directory) remove_tree(replaced->frn, wd, name);
    }
    names_.moved(names_.inode_of(from.entry.frn), from_parent, from.name, target.frn, name);
    append(from.entry.frn, from_parent, usn_reason::rename_old_name, from.entry.is_directory,
           from.name);
    append(from.entry.frn, target.frn, usn_reason::rename_new_name, from.entry.is_directory, name);
    watches_[wd].entries.set(name, from.entry);
    if (!from.entry.is_directory) return;
    if (const auto moved = wd_of_folder_.find(from.entry.frn); moved != wd_of_folder_.end()) {
        Watch& folder = watches_[moved->second];
        folder.parent_wd = wd;
        folder.name = name;
    } else if (const auto polled = polled_.find(from.entry.frn); polled != polled_.end()) {
        polled->second.parent_wd = wd;
        polled->second.name = name;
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
        out.add(name, {frn, is_folder_entry(fd, entry->d_name, st)});
    }
    closedir(dir);
    out.settle();
    return true;
}

// Brings the folder's entries in line with what it holds now, journaling the differences.
void InotifyMonitor::resync(int wd, const Entries& now) {
    Watch& watch = watches_[wd];
    std::vector<std::pair<std::string, Entry>> gone;
    watch.entries.for_each([&](std::string_view name, const Entry& entry) {
        if (const auto found = now.find(name); !found || found->frn != entry.frn)
            gone.emplace_back(name, entry);
    });
    for (const auto& [name, entry] : gone) {
        if (entry.is_directory) remove_tree(entry.frn, wd, name);
        // An inode the folder already holds under a name it keeps (reused, or a link) keeps its
        // record: a delete would take that entry away. One under a name not learnt yet is
        // created again below, after this delete, if it is still there by then.
        bool kept_elsewhere = false;
        now.for_each([&](std::string_view held, const Entry& there) {
            if (there.frn != entry.frn || kept_elsewhere) return;
            const auto kept = watch.entries.find(held);
            kept_elsewhere = kept && kept->frn == entry.frn;
        });
        if (!kept_elsewhere) {
            append(entry.frn, watch.frn, usn_reason::file_delete, entry.is_directory, name);
            forget_name(entry, watch.frn, name);
        }
        watch.entries.erase(name);
    }
    std::vector<std::string> created;
    now.for_each([&](std::string_view name, const Entry&) {
        if (!watch.entries.find(name)) created.emplace_back(name);
    });
    for (const std::string& name : created) handle_created(wd, name);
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
