// The JSON texts of the duplicate scan: its groups and its progress.
#pragma once

#include <string>
#include <vector>

#include "duplicate_records.h"

namespace kavo {

// An array of DuplicateGroup objects; "[]" for none.
std::string write_duplicate_groups_json(const std::vector<DuplicateGroupRecord>& groups);

// One DuplicateScanStatus object from the process-wide scan state, read without a lock.
std::string write_duplicate_status_json();

}  // namespace kavo
