// The system's drive list, drive types and file-system names.
#include "win32.h"

namespace kavo::os {

static_assert(drive_type::unknown == DRIVE_UNKNOWN &&
              drive_type::no_root_dir == DRIVE_NO_ROOT_DIR &&
              drive_type::removable == DRIVE_REMOVABLE && drive_type::fixed == DRIVE_FIXED &&
              drive_type::remote == DRIVE_REMOTE && drive_type::cdrom == DRIVE_CDROM &&
              drive_type::ramdisk == DRIVE_RAMDISK);

uint32_t get_logical_drive_strings(uint32_t buffer_length, char16_t* buffer) {
    return GetLogicalDriveStringsW(buffer_length, win32::wide(buffer));
}

uint32_t get_drive_type(const std::u16string& root) { return GetDriveTypeW(win32::wide(root)); }

bool get_volume_information(const std::u16string& root, char16_t* fs_name, uint32_t fs_name_size) {
    return GetVolumeInformationW(win32::wide(root), nullptr, 0, nullptr, nullptr, nullptr,
                                 win32::wide(fs_name), fs_name_size) != FALSE;
}

}  // namespace kavo::os
