// One indexing run: scans one drive or every NTFS drive on its own thread and installs the result
// in place of the previous index, unless a newer run has superseded it by then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavo {

struct IndexingJob {
    std::u16string letter;  // one upper-case letter
    bool includeFolders = false;
    bool includeAllDrives = false;
    uint64_t generation = 0;  // the value of index_generation that names this run
};

// [letter] for one drive; every NTFS drive in the system's order for all drives (or [letter]
// when there is none).
std::vector<std::u16string> drives_to_index(const std::u16string& letter, bool includeAllDrives);

void index_thread_main(IndexingJob job);

// Starts the run's thread detached; false when the system gives no thread.
bool start_index_thread(IndexingJob job);

}  // namespace kavo
