// Moving an item to the freedesktop.org Trash of its filesystem: the home trash for items on the
// home trash's filesystem, else $topdir/.Trash/$uid or $topdir/.Trash-$uid, where $topdir is the
// mount point of the filesystem that holds the item's folder once its links are resolved.
#pragma once

#include <cstdint>
#include <string>

namespace kavo::os::host {

// 0 when the item and its .trashinfo are in the trash; otherwise the Windows code of the cause,
// and the item is where it was.
uint32_t move_to_trash(const std::string& path);

}  // namespace kavo::os::host
