// One hash run: a list of files hashed on a fresh set of worker threads.
#pragma once

#include <cstdint>
#include <vector>

#include "content_access.h"
#include "duplicate_records.h"

namespace kavo {

struct HashRun {
    std::vector<uint64_t> hashes;  // valid where succeeded is 1
    std::vector<uint8_t> succeeded;
};

// Hashes every item with `hash`; with `counting`, each item taken adds 1 to dup_scanned.
// Workers take up to kHashLanes items at a time and stop taking them once the scan is
// cancelled.
HashRun run_parallel_hash(const std::vector<const DuplicateFileRecord*>& items, HashFunction hash,
                          bool counting);

}  // namespace kavo
