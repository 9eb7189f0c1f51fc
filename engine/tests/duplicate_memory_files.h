// Duplicate-finder tests over files held in memory: an index of records whose contents live in
// a table, read through the finder's ContentAccess seam instead of the disk.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "src/core/state.h"
#include "src/duplicates/content_access.h"
#include "src/duplicates/content_hash.h"
#include "src/index/index_store.h"
#include "test_helpers.h"

namespace kavo::test {

// The in-memory files by path; a path absent here fails its metadata read.
inline std::map<std::u16string, std::string> memory_files;

inline uint64_t memory_hash(uint64_t h, const std::string& bytes) {
    return fold_content_hash(h, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

inline bool memory_metadata(const std::u16string& path, FileMetadata& out) {
    const auto found = memory_files.find(path);
    if (found == memory_files.end()) return false;
    out.size = found->second.size();
    out.createdUnix = 1000 + static_cast<int64_t>(out.size);
    out.modifiedUnix = 2000 + static_cast<int64_t>(out.size);
    return true;
}

// The finder's partial hash, computed over memory: the size, the first and the last 64 KiB.
inline bool memory_partial_hash(const DuplicateFileRecord& file, uint64_t& hash) {
    const auto found = memory_files.find(file.path);
    if (found == memory_files.end()) return false;
    const std::string& bytes = found->second;
    std::string size_bytes;
    for (int i = 0; i < 8; ++i) size_bytes += static_cast<char>(bytes.size() >> (8 * i));
    constexpr size_t kEdge = 65536;
    hash = memory_hash(kContentHashSeed, size_bytes);
    hash = memory_hash(hash, bytes.substr(0, kEdge));
    if (bytes.size() > kEdge) hash = memory_hash(hash, bytes.substr(bytes.size() - kEdge));
    return true;
}

inline bool memory_full_hash(const DuplicateFileRecord& file, uint64_t& hash) {
    const auto found = memory_files.find(file.path);
    if (found == memory_files.end()) return false;
    hash = memory_hash(kContentHashSeed, found->second);
    return true;
}

// Every file hashes alike: only the byte comparison can tell them apart.
inline bool colliding_hash(const DuplicateFileRecord& file, uint64_t& hash) {
    hash = 0x1234;
    return memory_files.contains(file.path);
}

inline std::mutex compare_mutex;
inline std::vector<std::pair<std::u16string, std::u16string>> comparisons;

inline bool memory_files_equal(const std::u16string& a, const std::u16string& b) {
    {
        std::lock_guard hold(compare_mutex);
        comparisons.emplace_back(a, b);
    }
    const auto fa = memory_files.find(a);
    const auto fb = memory_files.find(b);
    return fa != memory_files.end() && fb != memory_files.end() && fa->second == fb->second;
}

// A HashFunction of a hash of one file.
template <bool (*Hash)(const DuplicateFileRecord&, uint64_t&)>
void each_file(const DuplicateFileRecord* const* files, size_t count, uint64_t* hashes,
               uint8_t* succeeded) {
    for (size_t i = 0; i < count; ++i)
        if (Hash(*files[i], hashes[i])) succeeded[i] = 1;
}

inline constexpr ContentAccess kMemoryAccess{memory_metadata, each_file<memory_partial_hash>,
                                             each_file<memory_full_hash>, memory_files_equal};
inline constexpr ContentAccess kCollidingAccess{memory_metadata, each_file<colliding_hash>,
                                                each_file<colliding_hash>, memory_files_equal};

// A file of `size` bytes drawn from `seed`, the same for the same arguments.
inline std::string content(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

// Installs the records (in this index order) and marks the index ready.
inline void install_ready_index(const std::vector<IndexEntry>& entries) {
    install_index(entries);
    index_ready.store(true);
}

// Clears the index, the memory files and the scan state around each test.
class MemoryFilesTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        install_ready_index({});
        index_ready.store(false);
        memory_files.clear();
        comparisons.clear();
        dup_cancel.store(false);
        dup_scanned.store(0);
        dup_total.store(0);
        dup_groups.store(0);
    }

    // Adds the files to memory and the index, in this order.
    static void add_files(const std::vector<std::pair<std::u16string, std::string>>& files) {
        std::vector<IndexEntry> entries;
        {
            std::shared_lock hold(index_lock);
            for (const FileRecord& record : index_records)
                entries.push_back({std::u16string(record.path), record.isDirectory});
        }
        for (const auto& [path, bytes] : files) {
            memory_files[path] = bytes;
            entries.push_back({path, false});
        }
        install_ready_index(entries);
    }
};

}  // namespace kavo::test
