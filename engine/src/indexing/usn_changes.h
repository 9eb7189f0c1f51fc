// One block of change-journal records turned into index changes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kavo {

struct UsnChange {
    uint64_t frn = 0;
    uint64_t parentFrn = 0;  // the item's folder after the change
    std::u16string name;     // the item's name after the change
    bool isDirectory = false;
    uint32_t reason = 0;
};

// Applies one batch in order: deletions, renames and moves (whole sub-trees through dir_map) and
// every other record as "the item now exists under this parent and name". Records whose parent
// chain does not reach the root are removed rather than kept with a wrong path.
// The caller holds index_lock whole. Applies the changes from `from` on, until `until` has passed
// (at least one change, or part of a folder's rename), and answers the position of the first
// change left. A rename that `until` cuts short goes on first in the next call, so the batch is
// done once that position is the batch's end and no rename is unfinished (rename_unfinished).
// Removed records of a large index are left to settle (tidy_beside_searches) once the journal is
// quiet.
size_t apply_usn_changes(
    const std::vector<UsnChange>& batch, size_t from = 0,
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());

}  // namespace kavo
