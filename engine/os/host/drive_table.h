// The host's drive table: letters mapped to mounted filesystems. By default C: is the root
// filesystem and D:, E:, ... the other mounted local filesystems in mount order;
// KAVO_DRIVES ("C=/;D=/srv/data;E=/media/usb:FAT32") overrides it. The table is cached and
// rebuilt when KAVO_DRIVES or the mount table changes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavo::os::host {

struct Drive {
    char16_t letter = u'C';
    std::string folder;      // absolute host folder, no trailing slash except "/"
    std::string filesystem;  // the name the volume reports ("NTFS" unless declared otherwise)
    std::string host_type;   // the host filesystem type (ext4, tmpfs, ...)
    uint32_t type = 3;       // a drive_type value
    dev_t device = 0;        // st_dev of the folder: a volume never crosses into another mount
};

// The current table, without a copy: valid until the calling thread's next call of the table.
const std::vector<Drive>& current_drives();
// The drive of a letter in either case in `table`, or null.
const Drive* find_drive(const std::vector<Drive>& table, char16_t letter);

std::vector<Drive> drives();
std::optional<Drive> drive_for_letter(char16_t letter);

}  // namespace kavo::os::host
