// The host's drive table: letters mapped to mounted filesystems. By default C: is the root
// filesystem and D:, E:, ... the other mounted local filesystems in mount order;
// KAVO_DRIVES ("C=/;D=/srv/data;E=/media/usb:FAT32") overrides it and is re-read when it changes.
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

std::vector<Drive> drives();
std::optional<Drive> drive_for_letter(char16_t letter);

}  // namespace kavo::os::host
