#include "index_store.h"

#include <algorithm>
#include <unordered_set>

namespace kavo {
namespace {

bool equal_ignore_case(std::u16string_view a, std::u16string_view b) {
    return os::compare_string_ordinal(a.data(), static_cast<int>(a.size()), b.data(),
                                      static_cast<int>(b.size()), true) == os::cstr::equal;
}

}  // namespace

bool path_is_under(std::u16string_view path, std::u16string_view prefix) {
    if (prefix.empty() || path.size() < prefix.size()) return false;
    if (!equal_ignore_case(path.substr(0, prefix.size()), prefix)) return false;
    return path.size() == prefix.size() || path[prefix.size()] == u'\\';
}

void rebuild_frn_index() {
    frn_index.clear();
    frn_index.reserve(2 * index_records.size() + 1);
    for (size_t i = 0; i < index_records.size(); ++i) frn_index[index_records[i].frn] = i;
}

void install_volume_scan(VolumeScan&& scan) {
    index_records = std::move(scan.records);
    dir_map = std::move(scan.dirMap);
    root_frn = scan.rootFrn;
    volume_root = std::move(scan.rootPath);
    std::erase_if(dir_map, [](const auto& entry) { return !entry.second.isDirectory; });
    rebuild_frn_index();
}

void upsert_record(uint64_t frn, uint64_t parentFrn, std::u16string&& path, bool isDirectory) {
    if (const auto found = frn_index.find(frn); found != frn_index.end()) {
        index_records[found->second] = FileRecord{frn, parentFrn, std::move(path), isDirectory};
        return;
    }
    frn_index[frn] = index_records.size();
    index_records.push_back(FileRecord{frn, parentFrn, std::move(path), isDirectory});
}

void remove_record_by_frn(uint64_t frn) {
    const auto found = frn_index.find(frn);
    if (found == frn_index.end()) return;
    const size_t position = found->second;
    const size_t last = index_records.size() - 1;
    if (position != last) {
        index_records[position] = std::move(index_records[last]);
        frn_index[index_records[position].frn] = position;
    }
    index_records.pop_back();
    frn_index.erase(found);
}

void remove_records_under(const std::u16string& prefix) {
    if (prefix.empty()) return;
    const auto kept_end = std::remove_if(
        index_records.begin(), index_records.end(),
        [&](const FileRecord& record) { return path_is_under(record.path, prefix); });
    if (kept_end == index_records.end()) return;
    index_records.erase(kept_end, index_records.end());
    rebuild_frn_index();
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
    for (FileRecord& record : index_records) {
        if (!path_is_under(record.path, oldPath)) continue;
        record.path = newPath + record.path.substr(oldPath.size());
        if (record.frn == frn) record.parentFrn = parentFrn;
    }
}

}  // namespace kavo
