// The one in-memory index: records, the frn position map, the directory map and the volume root.
// No operation here takes index_lock: callers hold it exclusively to change the index and shared
// to read it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "../../os/os.h"

namespace kavo {

struct FileRecord {
    uint64_t frn = 0;
    uint64_t parentFrn = 0;
    std::u16string path;
    bool isDirectory = false;
};

struct DirectoryNode {
    uint64_t parentFrn = 0;
    std::u16string name;
    bool isDirectory = false;
};

using DirectoryMap = std::unordered_map<uint64_t, DirectoryNode>;

// The result of one volume scan (master file table or directory walk).
struct VolumeScan {
    std::vector<FileRecord> records;
    DirectoryMap dirMap;
    uint64_t rootFrn = 0;
    std::u16string rootPath;
    uint64_t journalId = 0;
    int64_t nextUsn = 0;
    bool journalActive = false;
};

inline std::vector<FileRecord> index_records;
inline std::unordered_map<uint64_t, size_t> frn_index;
inline DirectoryMap dir_map;
inline uint64_t root_frn = 0;
inline std::u16string volume_root;
inline os::SrwLock index_lock;

void install_volume_scan(VolumeScan&& scan);
void rebuild_frn_index();
void upsert_record(uint64_t frn, uint64_t parentFrn, std::u16string&& path, bool isDirectory);
void remove_record_by_frn(uint64_t frn);
void remove_records_under(const std::u16string& prefix);
void remove_directory_nodes(uint64_t frn);
bool path_is_under(std::u16string_view path, std::u16string_view prefix);
void rename_path_prefix(const std::u16string& oldPath, const std::u16string& newPath, uint64_t frn,
                        uint64_t parentFrn);

}  // namespace kavo
