/*
 * A pool of worker threads lists a volume's folders from a shared last-in-first-out stack of
 * paths. Each folder entry becomes a USN_RECORD_V2 appended to the worker's own chunk, and the
 * subfolders found are pushed back onto the stack. Filled chunks go into a queue bounded at
 * kChunksAhead. read drains whole records from the front of that queue and returns emptied chunks
 * to spare_ for reuse. The walk ends once the stack is empty and no worker is busy; each worker
 * then publishes its partial chunk and decrements running_. read answers 0 after that, once the
 * queue is empty. The destructor sets stop_ and closing_ to release waiting threads, then joins
 * them.
 */
#include "volume_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "../os.h"
#include "file_info.h"
#include "mapping.h"

namespace kavo::os::host {
namespace {

// A record of the longest name: 255 bytes give at most 255 UTF-16 units.
constexpr size_t kLongestRecord = 1024;
// A chunk fills one large page.
constexpr size_t kChunkCapacity = size_t{2} << 20;
// work publishes a chunk once it holds this many bytes, one longest record short of the chunk's
// capacity.
constexpr size_t kChunkBytes = kChunkCapacity - kLongestRecord;
// Chunks ahead of the reader at most, so that the walk reuses chunks already touched rather than
// faulting in fresh ones.
constexpr size_t kChunksAhead = 8;
// The size of each worker's getdents64 buffer, also used as the initial capacity of the folder
// stack.
constexpr size_t kListingBytes = 64 * 1024;

void put_u16(unsigned char* at, uint16_t v) { std::memcpy(at, &v, 2); }
void put_u32(unsigned char* at, uint32_t v) { std::memcpy(at, &v, 4); }
void put_u64(unsigned char* at, uint64_t v) { std::memcpy(at, &v, 8); }

void append_record(PageBytes& chunk, uint64_t frn, uint64_t parent, uint32_t attributes,
                   const char* name, size_t name_length) {
    const size_t start = chunk.size();
    // Every byte of a name gives at most one UTF-16 unit. Records start 8-aligned, so the name's
    // units are aligned.
    unsigned char* record =
        chunk.extend((usn_record::file_name + 2 * name_length + 7) & ~size_t{7});
    const size_t units = from_host_name(
        {name, name_length}, reinterpret_cast<char16_t*>(record + usn_record::file_name));
    // The real length is computed from the units actually produced. For example, 3 bytes forming
    // one character reserve 72 bytes but need 60 + 2 = 62, which rounds to 64.
    const size_t length = (usn_record::file_name + 2 * units + 7) & ~size_t{7};
    // The header is zeroed so that USN, timestamp, reason and the other fields left unset read as
    // 0.
    std::memset(record, 0, usn_record::file_name);
    // The padding between the name and the 8-byte boundary is zeroed.
    std::memset(record + usn_record::file_name + 2 * units, 0,
                length - usn_record::file_name - 2 * units);
    put_u32(record + usn_record::record_length, static_cast<uint32_t>(length));
    put_u16(record + usn_record::major_version, 2);
    put_u64(record + usn_record::file_reference_number, frn);
    put_u64(record + usn_record::parent_file_reference_number, parent);
    put_u32(record + usn_record::file_attributes, attributes);
    put_u16(record + usn_record::file_name_length, static_cast<uint16_t>(2 * units));
    put_u16(record + usn_record::file_name_offset, usn_record::file_name);
    // Gives back the part of the worst-case reservation the record did not use.
    chunk.shrink(start + length);
}

// The folder stacks: each path followed by its length.
void push_folder(PageBytes& stack, std::string_view prefix, std::string_view name) {
    const size_t length = prefix.size() + 1 + name.size();
    unsigned char* at = stack.extend(length + 4);
    std::memcpy(at, prefix.data(), prefix.size());
    at[prefix.size()] = '/';
    std::memcpy(at + prefix.size() + 1, name.data(), name.size());
    put_u32(at + length, static_cast<uint32_t>(length));
}

// Expects a non-empty stack. It reads the trailing length, copies the path that precedes it, and
// cuts both off.
void pop_folder(PageBytes& stack, std::string& path) {
    uint32_t length;
    std::memcpy(&length, stack.data() + stack.size() - 4, 4);
    const size_t start = stack.size() - 4 - length;
    path.assign(reinterpret_cast<const char*>(stack.data() + start), length);
    stack.shrink(start);
}

uint32_t record_length_at(const unsigned char* at) {
    uint32_t length;
    std::memcpy(&length, at, 4);
    return length;
}

}  // namespace

VolumeWalk::VolumeWalk(std::string root, dev_t device, LinkNames& names, unsigned threads)
    : device_(device), names_(names), folders_(kListingBytes) {
    folders_.append(root.data(), root.size());
    // The root is pushed in the same path-then-length form that pop_folder expects.
    put_u32(folders_.extend(4), static_cast<uint32_t>(root.size()));
    // running_ is set before any thread starts, so read cannot see 0 before the workers have run.
    running_ = threads;
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

VolumeWalk::~VolumeWalk() {
    {
        std::lock_guard lock(folders_mutex_);
        // stop_ is set under folders_mutex_ so that a worker checking the wait predicate cannot
        // miss it.
        stop_ = true;
    }
    folders_ready_.notify_all();
    {
        std::lock_guard lock(chunks_mutex_);
        // closing_ releases any worker blocked in publish on a full queue. Without it, that worker
        // would never return and join would wait forever.
        closing_ = true;
    }
    chunk_taken_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void VolumeWalk::work() {
    PageBytes chunk(kChunkCapacity);
    PageBytes subfolders;
    PageBytes listing(kListingBytes);
    std::string path;
    std::unique_lock lock(folders_mutex_);
    for (;;) {
        // A worker wakes on stop, on a pushed folder, or when no worker is busy; the last case
        // with an empty stack means the walk is finished.
        folders_ready_.wait(lock, [&] { return stop_ || !folders_.empty() || busy_ == 0; });
        // An empty stack here means busy_ is 0, so nothing can add folders any more.
        if (stop_ || folders_.empty()) break;
        pop_folder(folders_, path);
        // busy_ is raised before unlocking so that idle workers do not take the empty stack for
        // the end while this folder may still yield subfolders.
        ++busy_;
        lock.unlock();
        list_folder(path, chunk, subfolders, listing);
        // Published outside folders_mutex_, so a full queue stalls only this worker and not the
        // folder stack.
        if (chunk.size() >= kChunkBytes) publish(chunk);
        lock.lock();
        --busy_;
        // Subfolders are pushed in one batch after the listing; the stack is last-in-first-out, so
        // they are listed next.
        folders_.append(subfolders.data(), subfolders.size());
        subfolders.clear();
        // Wakes idle workers both for new work and for the end of the walk.
        if (!folders_.empty() || busy_ == 0) folders_ready_.notify_all();
    }
    lock.unlock();
    // Publishes the last partial chunk; publish does nothing with an empty one.
    publish(chunk);
    std::lock_guard chunks_lock(chunks_mutex_);
    // Decremented under chunks_mutex_ so read's wait sees it, and notified so read can answer 0.
    --running_;
    chunks_ready_.notify_all();
}

// One folder: one open, one fstat to stay on the volume, then its listing; the entries' types
// come from the listing, with a stat only where the filesystem gives none or for a link's target.
void VolumeWalk::list_folder(const std::string& path, PageBytes& chunk, PageBytes& subfolders,
                             PageBytes& listing) {
    // O_NOFOLLOW keeps the walk from entering a link to a folder; only the root had its links
    // resolved.
    const int fd = open_long_path(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // A folder on another device, such as a mount point, is skipped. Its own record was already
    // written by its parent.
    if (::fstat(fd, &st) != 0 || st.st_dev != device_) {
        ::close(fd);
        return;
    }
    const uint64_t parent = st.st_ino;
    // The root "/" gets an empty prefix, so its children become "/name" rather than "//name".
    const std::string_view prefix = path == "/" ? std::string_view() : std::string_view(path);
    for (;;) {
        const ssize_t n = ::getdents64(fd, listing.data(), listing.capacity());
        // The end of the listing or a read error both end this folder.
        if (n <= 0) break;
        for (ssize_t offset = 0; offset < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(listing.data() + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            // Skips the "." and ".." entries.
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            const size_t name_length = std::strlen(name);
            unsigned char type = entry->d_type;
            // When the listing gives no type, the entry is looked up without following links.
            // Entries that fail are skipped, and anything that is neither a folder nor a link
            // counts as a regular file.
            if (type == DT_UNKNOWN) {
                struct stat entry_st {};
                if (::fstatat(fd, name, &entry_st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0)
                    continue;
                type = S_ISDIR(entry_st.st_mode)   ? DT_DIR
                       : S_ISLNK(entry_st.st_mode) ? DT_LNK
                                                   : DT_REG;
            }
            // Anything but a folder may have more names, each with a reference of its own.
            const uint64_t frn = type == DT_DIR ? entry->d_ino
                                                : names_.walked(walk_, fd, entry->d_ino, parent,
                                                                {name, name_length});
            uint32_t attributes = 0;
            if (type == DT_DIR) {
                attributes = attr::directory;
                push_folder(subfolders, prefix, {name, name_length});
            } else if (type == DT_LNK) {
                attributes = attr::reparse_point;
                struct stat target {};
                // A link whose target is a folder also gets the directory attribute, though it is
                // never entered.
                if (::fstatat(fd, name, &target, AT_NO_AUTOMOUNT) == 0 && S_ISDIR(target.st_mode))
                    attributes |= attr::directory;
            }
            // Names starting with a dot get the hidden attribute.
            if (name[0] == '.') attributes |= attr::hidden;
            // An entry with no other attribute gets attr::normal.
            if (attributes == 0) attributes = attr::normal;
            append_record(chunk, frn, parent, attributes, name, name_length);
        }
    }
    ::close(fd);
}

void VolumeWalk::publish(PageBytes& chunk) {
    if (chunk.empty()) return;
    PageBytes next;
    {
        std::unique_lock lock(chunks_mutex_);
        // At most kChunksAhead chunks wait for the reader. This blocks until read takes one or the
        // walk closes.
        chunk_taken_.wait(lock, [&] { return closing_ || chunks_.size() < kChunksAhead; });
        if (closing_) {
            // Once the reader has gone, the records are discarded and the chunk is kept, empty,
            // for reuse.
            chunk.clear();
            return;
        }
        chunks_.push_back(std::move(chunk));
        // A chunk the reader emptied is reused when one is available. Otherwise a new one is
        // allocated after the lock is released.
        if (!spare_.empty()) {
            next = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    chunks_ready_.notify_one();
    if (next.capacity() == 0) next = PageBytes(kChunkCapacity);
    // The caller continues with an empty chunk.
    chunk = std::move(next);
}

size_t VolumeWalk::read(unsigned char* out, size_t size) {
    size_t written = 0;
    std::unique_lock lock(chunks_mutex_);
    for (;;) {
        chunks_ready_.wait(lock, [&] { return !chunks_.empty() || running_ == 0; });
        // An empty queue with no running workers ends the read; returning 0 means every record was
        // handed out.
        if (chunks_.empty()) return written;
        const PageBytes& chunk = chunks_.front();
        // The run of whole records that fits.
        size_t end = front_offset_;
        while (end < chunk.size()) {
            const uint32_t length = record_length_at(chunk.data() + end);
            // Stops before a record that would overflow out. For example, with size 1024 and
            // 72-byte records, 14 fit (1008 bytes) and the 15th would reach 1080.
            if (written + (end - front_offset_) + length > size) break;
            end += length;
        }
        std::memcpy(out + written, chunk.data() + front_offset_, end - front_offset_);
        written += end - front_offset_;
        // A partly drained chunk keeps its offset for the next call.
        if (end < chunk.size()) {
            front_offset_ = end;
            return written;
        }
        // Chunks are reused: fresh memory costs a page fault per page.
        spare_.push_back(std::move(chunks_.front()));
        spare_.back().clear();
        chunks_.pop_front();
        front_offset_ = 0;
        // Wakes a worker that is blocked in publish waiting for room in the queue.
        chunk_taken_.notify_all();
    }
}

}  // namespace kavo::os::host
