// Deleting a file or folder through the shell, permanently or into the Recycle Bin, and dropping
// its record from the index.
#pragma once

#include <string>

namespace kavo {

// The shell operation alone; false with the last error set.
bool shell_delete(const std::u16string& path, bool recycleBin);
// The whole delete behind kavo_delete_path; false with the last error set.
bool delete_path(const std::u16string& path, bool recycleBin);

}  // namespace kavo
