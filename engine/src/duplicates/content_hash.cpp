#include "content_hash.h"

#include <algorithm>
#include <optional>

#include "open_file.h"
#include "scan_progress.h"

namespace kavo {
namespace {

constexpr uint32_t kEdgeBytes = 64 * 1024;
// Whole-file reads come in pieces of 256 KiB: the four lanes' buffers then stay in the core's
// cache between the read and the hash, and a scan's fresh workers fault in less memory.
constexpr uint32_t kChunkBytes = 256 * 1024;

struct PartialBuffer;
struct FullBuffer;

template <size_t N>
void fold_side_by_side(uint64_t* hashes, const unsigned char* const* data, size_t count) {
    uint64_t h[N];
    std::copy_n(hashes, N, h);
    for (size_t i = 0; i < count; ++i)
        for (size_t lane = 0; lane < N; ++lane)
            h[lane] = (h[lane] ^ data[lane][i]) * kContentHashPrime;
    std::copy_n(h, N, hashes);
}

// The files of one call that are still being hashed, each with its open file, hash and buffer.
class Lanes {
public:
    struct Lane {
        size_t index = 0;  // of the file in the call
        std::optional<OpenFile> file;
        unsigned char* buffer = nullptr;
        uint32_t length = 0;  // bytes in buffer to fold next
        uint64_t hash = kContentHashSeed;
    };

    Lanes(const DuplicateFileRecord* const* files, size_t count, uint32_t hint,
          unsigned char* buffers, uint32_t buffer_bytes) {
        for (size_t i = 0; i < count; ++i) {
            Lane& lane = slots_[i];
            lane.index = i;
            lane.buffer = buffers + i * buffer_bytes;
            lane.file.emplace(files[i]->path, hint);
            if (lane.file->is_open()) active_[size_++] = i;
        }
    }

    size_t size() const { return size_; }
    Lane& operator[](size_t i) { return slots_[active_[i]]; }

    // Keeps the lanes for which `keep` answers true, in order; the others close their files.
    template <typename Keep>
    void retain(Keep keep) {
        size_t kept = 0;
        for (size_t i = 0; i < size_; ++i) {
            Lane& lane = slots_[active_[i]];
            if (keep(lane)) {
                active_[kept++] = active_[i];
            } else {
                lane.file.reset();
            }
        }
        size_ = kept;
    }

    // Folds each lane's buffered bytes into its hash, the common length side by side.
    void fold() {
        uint32_t common = UINT32_MAX;
        uint64_t hashes[kHashLanes];
        const unsigned char* data[kHashLanes];
        for (size_t i = 0; i < size_; ++i) {
            common = std::min(common, (*this)[i].length);
            hashes[i] = (*this)[i].hash;
            data[i] = (*this)[i].buffer;
        }
        switch (size_) {
            case 4: fold_side_by_side<4>(hashes, data, common); break;
            case 3: fold_side_by_side<3>(hashes, data, common); break;
            case 2: fold_side_by_side<2>(hashes, data, common); break;
            case 1: fold_side_by_side<1>(hashes, data, common); break;
            default: return;
        }
        for (size_t i = 0; i < size_; ++i) {
            Lane& lane = (*this)[i];
            lane.hash = fold_content_hash(hashes[i], lane.buffer + common, lane.length - common);
        }
    }

private:
    Lane slots_[kHashLanes];
    size_t active_[kHashLanes] = {};
    size_t size_ = 0;
};

void succeed(const Lanes::Lane& lane, uint64_t* hashes, uint8_t* succeeded) {
    hashes[lane.index] = lane.hash;
    succeeded[lane.index] = 1;
}

bool read_exactly(OpenFile& file, unsigned char* buffer, uint32_t count) {
    uint32_t got = 0;
    return file.read(buffer, count, got) && got == count;
}

}  // namespace

void partial_hashes(const DuplicateFileRecord* const* files, size_t count, uint64_t* hashes,
                    uint8_t* succeeded) {
    count = std::min(count, kHashLanes);
    if (duplicate_cancel_requested()) return;
    unsigned char* buffers = thread_buffer<PartialBuffer>(size_t{kEdgeBytes} * kHashLanes);
    if (buffers == nullptr) return;
    Lanes lanes(files, count, os::flag::random_access, buffers, kEdgeBytes);
    for (size_t i = 0; i < lanes.size(); ++i) {
        Lanes::Lane& lane = lanes[i];
        const uint64_t size = files[lane.index]->size;
        for (int b = 0; b < 8; ++b) lane.buffer[b] = static_cast<unsigned char>(size >> (8 * b));
        lane.length = 8;
    }
    lanes.fold();

    lanes.retain([&](Lanes::Lane& lane) {
        lane.length =
            static_cast<uint32_t>(std::min<uint64_t>(files[lane.index]->size, kEdgeBytes));
        return read_exactly(*lane.file, lane.buffer, lane.length);
    });
    lanes.fold();

    lanes.retain([&](Lanes::Lane& lane) {
        const uint64_t size = files[lane.index]->size;
        if (size > kEdgeBytes) return true;
        succeed(lane, hashes, succeeded);
        return false;
    });
    lanes.retain([&](Lanes::Lane& lane) {
        lane.length = kEdgeBytes;
        return lane.file->seek(files[lane.index]->size - kEdgeBytes) &&
               read_exactly(*lane.file, lane.buffer, kEdgeBytes);
    });
    lanes.fold();
    for (size_t i = 0; i < lanes.size(); ++i) succeed(lanes[i], hashes, succeeded);
}

void full_hashes(const DuplicateFileRecord* const* files, size_t count, uint64_t* hashes,
                 uint8_t* succeeded) {
    count = std::min(count, kHashLanes);
    if (duplicate_cancel_requested()) return;
    unsigned char* buffers = thread_buffer<FullBuffer>(size_t{kChunkBytes} * kHashLanes);
    if (buffers == nullptr) return;
    Lanes lanes(files, count, os::flag::sequential_scan, buffers, kChunkBytes);
    while (lanes.size() != 0) {
        if (duplicate_cancel_requested()) return;
        lanes.retain([&](Lanes::Lane& lane) {
            if (!lane.file->read(lane.buffer, kChunkBytes, lane.length)) return false;
            if (lane.length != 0) return true;
            succeed(lane, hashes, succeeded);
            return false;
        });
        lanes.fold();
    }
}

bool partial_hash(const DuplicateFileRecord& file, uint64_t& hash) {
    const DuplicateFileRecord* files[] = {&file};
    uint8_t succeeded = 0;
    partial_hashes(files, 1, &hash, &succeeded);
    return succeeded != 0;
}

bool full_hash(const DuplicateFileRecord& file, uint64_t& hash) {
    const DuplicateFileRecord* files[] = {&file};
    uint8_t succeeded = 0;
    full_hashes(files, 1, &hash, &succeeded);
    return succeeded != 0;
}

}  // namespace kavo
