// The drive calls over the drive table: root strings, drive types, file-system names.
#include <sys/stat.h>

#include "drive_table.h"
#include "host.h"

namespace kavo::os {
namespace {

// "X:\" or "X:" names the drive X.
std::optional<host::Drive> drive_of_root(const std::u16string& root) {
    // Accepts only "X:", "X:\" or "X:/"; a longer root such as "C:\Windows" names no drive.
    if (root.size() < 2 || root[1] != u':' || (root.size() > 3) ||
        (root.size() == 3 && root[2] != u'\\' && root[2] != u'/'))
        return std::nullopt;
    return host::drive_for_letter(root[0]);
}

}  // namespace

uint32_t get_logical_drive_strings(uint32_t buffer_length, char16_t* buffer) {
    const std::vector<host::Drive> table = host::drives();
    // Each drive takes four units, letter, colon, backslash and NUL; three drives need 12.
    const uint32_t needed = static_cast<uint32_t>(4 * table.size());
    // A missing or short buffer gets the size with the closing NUL (13 for three drives); an empty
    // table needs 0.
    if (buffer == nullptr || buffer_length < needed + 1) return needed + (table.empty() ? 0 : 1);
    char16_t* at = buffer;
    for (const host::Drive& drive : table) {
        *at++ = drive.letter;
        *at++ = u':';
        *at++ = u'\\';
        *at++ = u'\0';
    }
    *at = u'\0';
    // On success the count leaves out the closing NUL, 12 for three drives.
    return needed;
}

uint32_t get_drive_type(const std::u16string& root) {
    const auto drive = drive_of_root(root);
    if (!drive) return drive_type::no_root_dir;
    struct stat st {};
    // The folder is checked again here, so a table entry whose folder has vanished reports no
    // root.
    if (::stat(drive->folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return drive_type::no_root_dir;
    return drive->type;
}

bool get_volume_information(const std::u16string& root, char16_t* fs_name, uint32_t fs_name_size) {
    const auto drive = drive_of_root(root);
    if (!drive) return host::fail(error::path_not_found);
    struct stat st {};
    if (::stat(drive->folder.c_str(), &st) != 0) return host::fail_errno();
    // The file-system name is text, not a file name: plain UTF-8.
    const std::string& name = drive->filesystem;
    if (fs_name == nullptr || fs_name_size == 0) return host::fail(error::insufficient_buffer);
    int units = 0;
    if (!name.empty()) {
        // At most fs_name_size - 1 units are converted, keeping a slot for the NUL; "NTFS" fills
        // units 0 to 3.
        units =
            multi_byte_to_wide_char(code_page::utf8, 0, name.data(), static_cast<int>(name.size()),
                                    fs_name, static_cast<int>(fs_name_size - 1));
        // A conversion that yields no units counts as failure.
        if (units == 0) return false;
    }
    // An empty name comes back as an empty string.
    fs_name[units] = u'\0';
    return true;
}

}  // namespace kavo::os
