// The live-update thread: follows one volume's change journal from where its scan left it and
// applies each block of records to the index as one batch.
#pragma once

#include <cstdint>
#include <string>

namespace kavo {

struct LiveUpdateJob {
    std::u16string letter;
    uint64_t journalId = 0;
    int64_t startUsn = 0;     // the scan's nextUsn
    uint64_t generation = 0;  // the value of live_generation that names the thread
};

// The thread body: polls until superseded or until the journal can no longer be followed.
void live_update_thread_main(LiveUpdateJob job);

// Starts the thread detached; false, with the last error set, when no thread can be started.
bool start_live_update_thread(LiveUpdateJob job);

}  // namespace kavo
