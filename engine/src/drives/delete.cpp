#include "delete.h"

#include <mutex>
#include <string_view>

#include "../../os/os.h"
#include "../core/last_error.h"
#include "../core/state.h"
#include "../index/index_store.h"

namespace kavo {
namespace {

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

// A drive letter, a colon and a separator.
bool is_absolute(std::u16string_view path) {
    if (path.size() < 3 || path[1] != u':' || !is_separator(path[2])) return false;
    const char16_t letter = path[0];
    return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
}

// Whether an absolute path names its drive's root once "." and ".." are resolved.
bool is_drive_root(std::u16string_view path) {
    size_t depth = 0;
    size_t i = 2;
    while (i < path.size()) {
        while (i < path.size() && is_separator(path[i])) ++i;
        size_t end = i;
        while (end < path.size() && !is_separator(path[end])) ++end;
        const std::u16string_view part = path.substr(i, end - i);
        if (part == u"..") {
            if (depth > 0) --depth;
        } else if (!part.empty() && part != u".") {
            ++depth;
        }
        i = end;
    }
    return depth == 0;
}

// The position of the first record whose path equals `path` (case ignored), or the count.
size_t position_of_path(const std::u16string& path) {
    const int length = static_cast<int>(path.size());
    size_t position = 0;
    for (; position < index_records.size(); ++position) {
        const std::u16string_view candidate = index_records.path(position);
        if (candidate.size() == path.size() &&
            os::compare_string_ordinal(candidate.data(), length, path.data(), length, true) ==
                os::cstr::equal)
            break;
    }
    return position;
}

// Drops the deleted item's records: the first record whose path equals `path` (case ignored)
// and, for a folder, everything beneath it, which the journal may never report (a folder moved
// to a Recycle Bin outside the drive). The search for the item and the removal of a folder's
// records change nothing searches read, so only the settling and the removal of a file's record
// keep them out.
void remove_records_of_path(IndexWriters& writers, const std::u16string& path) {
    tidy_beside_searches(writers);  // so that no removed record is taken for the item
    const size_t position = position_of_path(path);
    const bool found = position != index_records.size();
    // Without folder records, a folder of a followed volume is found by its node.
    const uint64_t folder =
        found ? (index_records.row(position).isDirectory ? index_records.row(position).frn : 0)
              : folder_at_path(path);
    if (folder != 0 && root_frn != 0 && dir_map.contains(folder)) {
        remove_subtree_records(folder);
        remove_directory_nodes(folder);
        tidy_beside_searches(writers);
        return;
    }
    if (!found) return;
    erase_directory_node(index_records.row(position).frn);
    if (index_records.row(position).isDirectory) {
        // An index without folder nodes: what lies beneath is found by its path.
        remove_records_under(std::u16string(index_records.path(position)));
        tidy_beside_searches(writers);
        return;
    }
    const auto out = writers.searches_out();
    remove_record_at(position);
}

}  // namespace

bool shell_delete(const std::u16string& path, bool recycleBin) {
    os::ShFileOperation op;
    op.func = os::fo::func_delete;
    op.from = path;
    op.flags = os::fo::silent | os::fo::noconfirmation | os::fo::noerrorui;
    // With the nuke warning the shell reports an item it cannot recycle instead of quietly
    // deleting it for good.
    if (recycleBin) op.flags |= os::fo::allowundo | os::fo::wantnukewarning;
    const int result = os::sh_file_operation(op);
    if (result != 0) {
        set_last_error(with_error_code(
            recycleBin ? "Failed to move item to the Recycle Bin." : "Failed to delete item.",
            static_cast<uint32_t>(result)));
        return false;
    }
    if (op.any_operations_aborted) {
        set_last_error(recycleBin ? "Move to Recycle Bin cancelled." : "Delete cancelled.");
        return false;
    }
    return true;
}

bool delete_path(const std::u16string& path, bool recycleBin) {
    if (path.empty()) {
        set_last_error("Delete failed: empty path.");
        return false;
    }
    // Checked before anything is touched: a relative path depends on the process's current
    // folder, and a drive root would take the whole drive with it.
    if (!is_absolute(path)) {
        set_last_error("Delete failed: path is not absolute.");
        return false;
    }
    if (is_drive_root(path)) {
        set_last_error("Delete failed: cannot delete a drive root.");
        return false;
    }
    if (os::get_file_attributes(path) == os::attr::invalid) {
        set_last_error(with_error_code("Delete failed: path not found.", os::get_last_error()));
        return false;
    }
    if (!shell_delete(path, recycleBin)) return false;
    {
        IndexWriters writers(index_lock);
        remove_records_of_path(writers, path);
        indexed_count.store(index_records.size());
    }
    set_last_error("");
    return true;
}

}  // namespace kavo
