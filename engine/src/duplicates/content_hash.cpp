#include "content_hash.h"

#include <algorithm>

#include "open_file.h"
#include "scan_progress.h"

namespace kavo {
namespace {

constexpr uint32_t kEdgeBytes = 64 * 1024;
constexpr uint32_t kChunkBytes = 1024 * 1024;

struct PartialBuffer;
struct FullBuffer;

bool read_exactly(OpenFile& file, unsigned char* buffer, uint32_t count) {
    uint32_t got = 0;
    return file.read(buffer, count, got) && got == count;
}

}  // namespace

bool partial_hash(const DuplicateFileRecord& file, uint64_t& hash) {
    if (duplicate_cancel_requested()) return false;
    unsigned char size_bytes[8];
    for (int i = 0; i < 8; ++i) size_bytes[i] = static_cast<unsigned char>(file.size >> (8 * i));
    uint64_t h = fold_content_hash(kContentHashSeed, size_bytes, sizeof size_bytes);

    unsigned char* buffer = thread_buffer<PartialBuffer>(kEdgeBytes);
    if (buffer == nullptr) return false;
    OpenFile open(file.path, os::flag::random_access);
    if (!open.is_open()) return false;

    const auto head = static_cast<uint32_t>(std::min<uint64_t>(file.size, kEdgeBytes));
    if (!read_exactly(open, buffer, head)) return false;
    h = fold_content_hash(h, buffer, head);
    if (file.size > kEdgeBytes) {
        if (!open.seek(file.size - kEdgeBytes) || !read_exactly(open, buffer, kEdgeBytes))
            return false;
        h = fold_content_hash(h, buffer, kEdgeBytes);
    }
    hash = h;
    return true;
}

bool full_hash(const DuplicateFileRecord& file, uint64_t& hash) {
    if (duplicate_cancel_requested()) return false;
    unsigned char* buffer = thread_buffer<FullBuffer>(kChunkBytes);
    if (buffer == nullptr) return false;
    OpenFile open(file.path, os::flag::sequential_scan);
    if (!open.is_open()) return false;

    uint64_t h = kContentHashSeed;
    for (;;) {
        if (duplicate_cancel_requested()) return false;
        uint32_t got = 0;
        if (!open.read(buffer, kChunkBytes, got)) return false;
        if (got == 0) break;
        h = fold_content_hash(h, buffer, got);
    }
    hash = h;
    return true;
}

}  // namespace kavo
