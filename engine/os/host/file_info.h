// Metadata of host files in the Windows form, shared by the file, search and volume calls.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kavo::os::host {

struct EntryInfo {
    uint32_t attributes = 0;
    uint64_t creation_time = 0;  // FILETIME: birth time where the filesystem keeps it, else change
    uint64_t last_access_time = 0;
    uint64_t last_write_time = 0;
    uint64_t file_size = 0;  // 0 for folders and links, as Windows reports them
    uint64_t inode = 0;
    dev_t device = 0;
    mode_t mode = 0;  // of the entry itself (S_IFLNK for a link)
};

// The entry at dirfd/path (path "" for dirfd itself) without following a final symbolic link: a
// link gets the reparse attribute, and the folder attribute when it leads to a folder. `name`
// decides the hidden attribute (a leading dot). false with errno set on failure.
bool read_entry(int dirfd, const char* path, std::string_view name, EntryInfo& out);

// open() of a host path of any length: a path too long for one call is opened folder by folder
// in parts, each part relative to the one before, so that no depth is out of reach.
int open_long_path(const std::string& path, int flags);

// FILETIME of a Unix time; 0 before 1601.
uint64_t filetime_from_unix(int64_t seconds, uint32_t nanoseconds);

}  // namespace kavo::os::host
