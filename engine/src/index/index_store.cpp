#include "index_store.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace kavo {
namespace {

bool equal_ignore_case(std::u16string_view a, std::u16string_view b) {
    return os::compare_string_ordinal(a.data(), static_cast<int>(a.size()), b.data(),
                                      static_cast<int>(b.size()), true) == os::cstr::equal;
}

}  // namespace

void FrnIndex::set(size_t position) {
    const auto [found, inserted] = positions_.insert(static_cast<uint32_t>(position));
    if (inserted) return;
    positions_.erase(found);
    positions_.insert(static_cast<uint32_t>(position));
}

bool path_is_under(std::u16string_view path, std::u16string_view prefix) {
    const size_t n = prefix.size();
    if (n == 0 || path.size() < n) return false;
    if (path.size() != n && path[n] != u'\\') return false;
    // Called for every record under the exclusive lock: paths of one drive share their front, so
    // the units are compared from the back, where they differ. Two ASCII units are equal ignoring
    // case exactly when their ASCII lower cases are; any other pair goes to the system's rule.
    const auto ascii_lower = [](char16_t unit) {
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
    };
    for (size_t i = n; i-- > 0;) {
        const char16_t a = path[i], b = prefix[i];
        if (a == b) continue;
        if (a >= 0x80 || b >= 0x80)
            return equal_ignore_case(path.substr(0, i + 1), prefix.substr(0, i + 1));
        if (ascii_lower(a) != ascii_lower(b)) return false;
    }
    return true;
}

void rebuild_frn_index() {
    frn_index.clear();
    frn_index.reserve(index_records.size());
    for (size_t i = 0; i < index_records.size(); ++i) frn_index.set(i);
}

void install_volume_scan(VolumeScan&& scan) {
    index_records = std::move(scan.records);
    dir_map = std::move(scan.dirMap);
    root_frn = scan.rootFrn;
    volume_root = std::move(scan.rootPath);
    boost::unordered::erase_if(dir_map,
                               [](const auto& entry) { return !entry.second.isDirectory; });
    rebuild_frn_index();
}

void upsert_record(uint64_t frn, uint64_t parentFrn, std::u16string&& path, bool isDirectory) {
    const FileRecord record{frn, parentFrn, path, isDirectory};
    if (const size_t position = frn_index.find(frn); position != FrnIndex::npos) {
        index_records.assign(position, record);
        return;
    }
    index_records.push_back(record);
    frn_index.set(index_records.size() - 1);
}

void remove_record_at(size_t position) {
    const uint64_t frn = index_records.row(position).frn;
    if (frn_index.find(frn) == position) frn_index.erase(frn);
    const size_t last = index_records.size() - 1;
    if (position == last) {
        index_records.pop_back();
        return;
    }
    // The last record's entry finds its frn in its row: drop the entry while the row is still
    // there, and set it again once the row has moved.
    const uint64_t moved = index_records.row(last).frn;
    const bool named = frn_index.find(moved) == last;
    if (named) frn_index.erase(moved);
    index_records.move_last_to(position);
    if (named) frn_index.set(position);
}

void remove_record_by_frn(uint64_t frn) {
    const size_t position = frn_index.find(frn);
    if (position != FrnIndex::npos) remove_record_at(position);
}

void remove_records_under(const std::u16string& prefix) {
    if (prefix.empty()) return;
    const bool removed = index_records.keep_if(
        [&](size_t i) { return !path_is_under(index_records.path(i), prefix); });
    if (removed) rebuild_frn_index();
}

void remove_directory_nodes(uint64_t frn) {
    if (frn == 0) return;
    std::unordered_set<uint64_t> doomed{frn};
    for (bool added = true; added;) {
        added = false;
        for (const auto& [node_frn, node] : dir_map) {
            if (!doomed.contains(node_frn) && doomed.contains(node.parentFrn)) {
                doomed.insert(node_frn);
                added = true;
            }
        }
    }
    for (const uint64_t doomed_frn : doomed) dir_map.erase(doomed_frn);
}

void rename_path_prefix(const std::u16string& oldPath, const std::u16string& newPath, uint64_t frn,
                        uint64_t parentFrn) {
    if (oldPath.empty() || newPath.empty()) return;
    if (oldPath.size() == newPath.size() && equal_ignore_case(oldPath, newPath)) return;
    std::u16string renamed;
    for (size_t i = 0; i < index_records.size(); ++i) {
        const std::u16string_view path = index_records.path(i);
        if (!path_is_under(path, oldPath)) continue;
        renamed.assign(newPath).append(path.substr(oldPath.size()));
        index_records.set_path(i, renamed);
        if (index_records.row(i).frn == frn) index_records.set_parent(i, parentFrn);
    }
}

}  // namespace kavo
