// Raw volume handles ("\\.\X:"), opened through create_file.
#pragma once

#include <string_view>

#include "../os.h"

namespace kavo::os::host {

// Whether the path names a raw volume: the device prefix "\\.\", a letter and a colon.
bool is_volume_path(std::u16string_view path);
// Opens the volume when its drive is served as NTFS and its folder is readable; otherwise
// invalid_handle() with the Windows code of the cause.
Handle open_volume(std::u16string_view path);

}  // namespace kavo::os::host
