// What the duplicate finder answers: sets of files with identical content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavo {

struct DuplicateFileRecord {
    std::u16string name;
    std::u16string path;
    uint64_t size = 0;
    int64_t createdUnix = 0;
    int64_t modifiedUnix = 0;
};

struct DuplicateGroupRecord {
    std::string groupId;
    uint64_t size = 0;
    uint64_t totalBytes = 0;
    uint32_t fileCount = 0;
    std::vector<DuplicateFileRecord> files;  // the first maxFilesPerGroup members
};

}  // namespace kavo
