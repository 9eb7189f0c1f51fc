// One block of change-journal records turned into index changes.
#pragma once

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
// The caller holds index_lock exclusively. Answers whether removed records are left to settle
// (settle_removals) once the journal is quiet.
bool apply_usn_changes(const std::vector<UsnChange>& batch);

}  // namespace kavo
