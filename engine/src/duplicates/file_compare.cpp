/*
 * Decides whether two files are byte-equal by reading both in lockstep 256 KiB pieces into two
 * buffers from thread_buffer, one per tag. Each pair of pieces is compared in turn. A cancel is
 * checked before opening and after every matching piece, so a long comparison stops soon after a
 * cancel.
 */
#include "file_compare.h"

#include <cstring>

#include "open_file.h"
#include "scan_progress.h"

namespace kavo {
namespace {

// Pieces of 256 KiB, as for the full hash: both buffers stay in the core's cache.
constexpr uint32_t kChunkBytes = 256 * 1024;

struct FirstBuffer;
struct SecondBuffer;

}  // namespace

bool files_equal(const std::u16string& a, const std::u16string& b) {
    if (duplicate_cancel_requested()) return false;
    unsigned char* buffer_a = thread_buffer<FirstBuffer>(kChunkBytes);
    unsigned char* buffer_b = thread_buffer<SecondBuffer>(kChunkBytes);
    if (buffer_a == nullptr || buffer_b == nullptr) return false;
    OpenFile file_a(a, os::flag::sequential_scan);
    OpenFile file_b(b, os::flag::sequential_scan);
    if (!file_a.is_open() || !file_b.is_open()) return false;

    for (;;) {
        uint32_t got_a = 0;
        uint32_t got_b = 0;
        if (!file_a.read(buffer_a, kChunkBytes, got_a) ||
            !file_b.read(buffer_b, kChunkBytes, got_b))
            return false;
        // Different read lengths mean different sizes or an early end on one side. A zero read on
        // both sides marks the end, with every piece equal.
        if (got_a != got_b) return false;
        if (got_a == 0) return true;
        if (std::memcmp(buffer_a, buffer_b, got_a) != 0) return false;
        if (duplicate_cancel_requested()) return false;
    }
}

}  // namespace kavo
