#include "usn_changes.h"

#include "../../os/os.h"
#include "../core/state.h"
#include "../index/index_store.h"
#include "../scan/scanners.h"

namespace kavo {
namespace {

bool same_path(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() &&
           os::compare_string_ordinal(a.data(), static_cast<int>(a.size()), b.data(),
                                      static_cast<int>(b.size()), true) == os::cstr::equal;
}

// The memo and loop guard of one batch, over the live index.
class PathResolver {
public:
    explicit PathResolver(size_t changes) {
        memo_.reserve(2 * changes + 8);
        reset();
    }
    // Forgets paths built from nodes that have changed.
    void reset() {
        memo_.clear();
        memo_[root_frn] = volume_root;
    }
    // The path of frn; empty when its chain does not reach the root.
    std::u16string resolve(uint64_t frn) {
        visiting_.clear();
        std::u16string path;
        if (!resolve_frn_path(frn, root_frn, volume_root, dir_map, memo_, visiting_, path))
            return {};
        return path;
    }

private:
    PathCache memo_;
    FrnSet visiting_;
};

void remove_folder_and_contents(uint64_t frn) {
    remove_subtree_records(frn);
    remove_directory_nodes(frn);
}

void apply_folder(const UsnChange& c, bool knownDir, const std::u16string& oldPath,
                  bool includeFolders, PathResolver& paths,
                  std::chrono::steady_clock::time_point until) {
    set_directory_node(c.frn, DirectoryNode{c.parentFrn, c.name, true});
    paths.reset();
    std::u16string newPath = paths.resolve(c.frn);
    if (!newPath.empty()) {
        if (!oldPath.empty() && !same_path(oldPath, newPath))
            rename_path_prefix(oldPath, newPath, c.frn, c.parentFrn, until);
        if (includeFolders) {
            upsert_record(c.frn, c.parentFrn, std::move(newPath), true);
        } else {
            remove_record_by_frn(c.frn);
        }
    } else if (knownDir && !oldPath.empty()) {
        remove_subtree_records(c.frn);  // the folder left the part of the volume with paths
    } else {
        remove_record_by_frn(c.frn);
    }
}

void apply_file(const UsnChange& c, bool knownDir, const std::u16string& oldPath,
                PathResolver& paths) {
    if (knownDir && !oldPath.empty()) remove_folder_and_contents(c.frn);
    const std::u16string parentPath = paths.resolve(c.parentFrn);
    if (parentPath.empty()) {
        remove_record_by_frn(c.frn);
        return;
    }
    std::u16string path = parentPath;
    if (path.back() != u'\\') path.push_back(u'\\');
    path += c.name;
    upsert_record(c.frn, c.parentFrn, std::move(path), false);
    erase_directory_node(c.frn);
}

}  // namespace

size_t apply_usn_changes(const std::vector<UsnChange>& batch, size_t from,
                         std::chrono::steady_clock::time_point until) {
    namespace reason = os::usn_reason;
    if (!continue_rename(until)) return from;
    if (root_frn == 0 || volume_root.empty() || from >= batch.size()) return batch.size();
    const bool includeFolders = index_include_folders.load();
    PathResolver paths(batch.size() - from);
    size_t next = from;
    while (next < batch.size() && !rename_unfinished() &&
           (next == from || std::chrono::steady_clock::now() < until)) {
        const UsnChange& c = batch[next++];
        if (c.frn == 0 || c.name.empty()) continue;
        // The old name alone: the record of the new name that follows carries the change.
        if ((c.reason & reason::rename_old_name) &&
            !(c.reason & (reason::rename_new_name | reason::file_delete)))
            continue;
        const auto node = dir_map.find(c.frn);
        const bool knownDir = node != dir_map.end() && node->second.isDirectory;
        const std::u16string oldPath = knownDir ? paths.resolve(c.frn) : std::u16string();
        if (c.reason & reason::file_delete) {
            if (knownDir && !oldPath.empty()) {
                remove_folder_and_contents(c.frn);
            } else {
                erase_directory_node(c.frn);
                remove_record_by_frn(c.frn);
            }
        } else if (c.isDirectory) {
            apply_folder(c, knownDir, oldPath, includeFolders, paths, until);
        } else {
            apply_file(c, knownDir, oldPath, paths);
        }
    }
    settle_if_small();
    indexed_count.store(live_record_count());
    return next;
}

}  // namespace kavo
