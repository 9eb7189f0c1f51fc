// The indexing exports: start a run, and the state the page polls.
#include "../../include/kavo_engine.h"
#include "../core/last_error.h"
#include "../core/state.h"
#include "../core/text.h"
#include "indexing_run.h"

extern "C" {

bool kavo_start_indexing(const char* drive, bool includeFolders, bool includeAllDrives) {
    using namespace kavo;
    const uint64_t my = index_generation.fetch_add(1) + 1;
    indexing_active.store(true);
    index_ready.store(false);
    indexed_count.store(0);
    set_last_error("");
    live_generation.fetch_add(1);  // the live-update thread of the old index stops
    std::u16string letter = normalize_drive_letter(drive);
    index_include_folders.store(includeFolders);
    index_include_all_drives.store(includeAllDrives);
    if (start_index_thread(IndexingJob{std::move(letter), includeFolders, includeAllDrives, my}))
        return true;
    // Nothing unwinds across the interface: the run did not start, and says so.
    if (!superseded(index_generation, my)) indexing_active.store(false);
    set_last_error("Indexing could not start (unable to create a thread).");
    return false;
}

bool kavo_is_indexing(void) { return kavo::indexing_active.load(); }

bool kavo_is_index_ready(void) { return kavo::index_ready.load(); }

uint64_t kavo_indexed_file_count(void) { return kavo::indexed_count.load(); }
}
