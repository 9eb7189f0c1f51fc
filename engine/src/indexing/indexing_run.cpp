#include "indexing_run.h"

#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "../../os/os.h"
#include "../core/last_error.h"
#include "../core/state.h"
#include "../core/text.h"
#include "../drives/drive_list.h"
#include "../index/index_store.h"
#include "../scan/scanners.h"
#include "exit_gate.h"
#include "live_updates.h"

namespace kavo {
namespace {

constexpr const char* kUnknownError = "Unknown indexing error.";
constexpr size_t kCombinedCapacity = 300000;

bool run_superseded(const IndexingJob& job) { return superseded(index_generation, job.generation); }

// The master-file-table scan when the raw volume opens, the directory walk otherwise.
bool scan_drive(const std::u16string& letter, const IndexingJob& job, VolumeScan& scan,
                bool& cancelled, std::string& errorText) {
    const ScanFunction scanner = can_open_volume(letter) ? scan_volume_mft : scan_volume_walk;
    return scanner(letter, scan, job.includeFolders, job.generation, cancelled, errorText);
}

void publish_installed(size_t count) {
    indexed_count.store(count);
    index_ready.store(true);
    set_last_error("");
}

void publish_failed(const std::string& errorText) {
    index_ready.store(false);
    indexed_count.store(0);
    set_last_error(errorText.empty() ? kUnknownError : errorText);
}

// Only the newest run clears the flag; an older one leaves it to the newer.
void end_run(const IndexingJob& job) {
    if (!run_superseded(job)) indexing_active.store(false);
}

void index_one_drive(const IndexingJob& job) {
    VolumeScan scan;
    bool cancelled = false;
    std::string errorText;
    const bool ok = scan_drive(job.letter, job, scan, cancelled, errorText);
    const ExitGate gate;
    if (!gate.open() || cancelled || run_superseded(job)) return;
    if (!ok) {
        publish_failed(errorText);
        end_run(job);
        return;
    }
    const bool follow = scan.journalActive && scan.journalId != 0 && scan.nextUsn > 0;
    const LiveUpdateJob live{job.letter, scan.journalId, scan.nextUsn, 0};
    size_t count = 0;
    {
        IndexWriters writers(index_lock);
        // Checked again under the lock, so that a run superseded while it waited installs nothing.
        if (run_superseded(job)) return;
        install_volume_scan_beside_searches(writers, scan);
        count = index_records.size();
    }
    scan = VolumeScan();  // the old index, freed outside the lock
    os::release_free_memory();
    publish_installed(count);
    if (follow) {
        LiveUpdateJob named = live;
        named.generation = live_generation.fetch_add(1) + 1;
        start_live_update_thread(std::move(named));
    }
    end_run(job);
}

void index_all_drives(const IndexingJob& job) {
    RecordStore combined;
    combined.reserve(kCombinedCapacity, 0);
    std::string errors;
    bool anySuccess = false;
    for (const std::u16string& letter : drives_to_index(job.letter, true)) {
        if (run_superseded(job)) return;
        VolumeScan scan;
        bool cancelled = false;
        std::string errorText;
        const bool ok = scan_drive(letter, job, scan, cancelled, errorText);
        if (cancelled || run_superseded(job)) return;
        if (ok) {
            anySuccess = true;
            combined.append(scan.records);
            indexed_count.store(combined.size());
        } else if (!errorText.empty()) {
            if (!errors.empty()) errors += " | ";
            errors += wide_to_utf8(letter) + ": " + errorText;
        }
    }
    const ExitGate gate;
    if (!gate.open() || run_superseded(job)) return;
    if (!anySuccess) {
        publish_failed(errors);
        end_run(job);
        return;
    }
    VolumeScan scan;
    scan.records = std::move(combined);
    size_t count = 0;
    {
        IndexWriters writers(index_lock);
        if (run_superseded(job)) return;
        install_volume_scan_beside_searches(writers, scan);
        count = index_records.size();
    }
    scan = VolumeScan();
    os::release_free_memory();
    // The failures of the other drives are not reported.
    publish_installed(count);
    end_run(job);
}

}  // namespace

std::vector<std::u16string> drives_to_index(const std::u16string& letter, bool includeAllDrives) {
    if (!includeAllDrives) return {letter};
    std::vector<std::u16string> letters;
    for (DriveRecord& drive : enumerate_drives())
        if (drive.isNtfs) letters.push_back(std::move(drive.letter));
    if (letters.empty()) letters.push_back(letter);
    return letters;
}

void index_thread_main(IndexingJob job) {
    if (job.includeAllDrives) {
        index_all_drives(job);
    } else {
        index_one_drive(job);
    }
}

bool start_index_thread(IndexingJob job) {
    arm_exit_gate();
    try {
        std::thread(index_thread_main, std::move(job)).detach();
        return true;
    } catch (const std::exception&) {  // no thread (system_error) or no memory for it
        return false;
    }
}

}  // namespace kavo
