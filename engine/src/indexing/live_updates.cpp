#include "live_updates.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "../../os/os.h"
#include "../core/last_error.h"
#include "../core/state.h"
#include "../index/index_store.h"
#include "../index/record_store.h"
#include "../scan/usn_records.h"
#include "exit_gate.h"
#include "usn_changes.h"

namespace kavo {
namespace {

constexpr uint32_t kBufferSize = 1048576;
constexpr auto kPollInterval = std::chrono::milliseconds(120);
// A batch is applied in slices of about this long, and searches that wait go between them.
constexpr auto kSlice = std::chrono::milliseconds(10);
constexpr const char* kJournalChanged =
    "Live updates paused because the USN journal changed. Click Reindex.";

// The read failures that mean the journal is no longer the one the index was built against.
bool journal_changed(uint32_t code) {
    return code == os::error::invalid_parameter || code == os::error::journal_delete_in_progress ||
           code == os::error::journal_not_active || code == os::error::journal_entry_deleted;
}

bool current(const LiveUpdateJob& job) { return !superseded(live_generation, job.generation); }

std::vector<UsnChange> changes_of(const unsigned char* block, uint32_t length) {
    std::vector<UsnChange> batch;
    batch.reserve(512);
    UsnRecordWalker walker(block, length);
    for (UsnRecord record; walker.next(record);) {
        if (!record.has_name()) continue;
        batch.push_back(UsnChange{record.frn, record.parentFrn, record.name(),
                                  (record.attributes & os::attr::directory) != 0, record.reason});
    }
    return batch;
}

// Settles the removals the batches left, while the journal is quiet.
void settle_when_quiet() {
    IndexWriters writers(index_lock);
    tidy_beside_searches(writers);
}

// Applies the batch in slices, with the searches that wait let in between them; other writers
// wait for the whole batch, so that none meets a folder's rename half done.
void apply_in_slices(const std::vector<UsnChange>& batch, const LiveUpdateJob& job) {
    IndexWriters writers(index_lock);
    for (size_t next = 0; next < batch.size() || rename_unfinished();) {
        {
            const auto out = writers.searches_out();
            if (!current(job) && !rename_unfinished()) return;
            next = apply_usn_changes(batch, next, std::chrono::steady_clock::now() + kSlice);
        }
        index_lock.yield_to_searches();
        make_room_for_rename(writers);
    }
    // Rewrites sparse path text and makes room for growth as soon as the batch leaves them due.
    if (tidying_due()) tidy_beside_searches(writers);
}

// Gives the journal's notice, if it has one, once.
void tell_notice(os::Handle volume, const LiveUpdateJob& job, bool& told) {
    if (told) return;
    const std::string notice = os::journal_notice(volume);
    if (notice.empty()) return;
    const ExitGate gate;
    if (!gate.open() || !current(job)) return;
    set_last_error(notice);
    told = true;
}

// Follows the journal until superseded or paused; leaves the reason in the last error.
void follow_journal(os::Handle volume, const LiveUpdateJob& job) {
    // Pages of its own, which come zero-filled: only what a read writes becomes resident.
    RawArray<unsigned char> buffer;
    buffer.resize(kBufferSize);
    os::ReadUsnJournalData request{job.startUsn, 0xFFFFFFFFu, 0, 0, 0, job.journalId};
    bool told = false;
    while (current(job)) {
        tell_notice(volume, job, told);
        uint32_t returned = 0;
        if (!os::device_io_control(volume, os::fsctl::read_usn_journal, &request, sizeof request,
                                   buffer.data(), kBufferSize, &returned)) {
            const uint32_t code = os::get_last_error();
            if (code == os::error::handle_eof && current(job)) {
                settle_when_quiet();
                std::this_thread::sleep_for(kPollInterval);
                continue;
            }
            const ExitGate gate;
            if (!gate.open() || !current(job)) return;
            set_last_error(
                journal_changed(code)
                    ? std::string(kJournalChanged)
                    : with_error_code("Live updates paused because USN monitoring failed.", code));
            return;
        }
        if (returned < sizeof(int64_t)) {
            std::this_thread::sleep_for(kPollInterval);
            continue;
        }
        std::memcpy(&request.start_usn, buffer.data(), sizeof(int64_t));
        if (returned == sizeof(int64_t)) {
            settle_when_quiet();
            std::this_thread::sleep_for(kPollInterval);
            continue;
        }
        const std::vector<UsnChange> batch = changes_of(buffer.data(), returned);
        const ExitGate gate;
        if (!gate.open()) return;
        apply_in_slices(batch, job);
    }
}

}  // namespace

void live_update_thread_main(LiveUpdateJob job) {
    const std::u16string volume_path = u"\\\\.\\" + job.letter + u":";
    const os::Handle volume =
        os::create_file(volume_path, os::access::generic_read, os::share::all,
                        os::disposition::open_existing, os::flag::attribute_normal);
    if (volume == os::invalid_handle()) {
        const uint32_t code = os::get_last_error();
        const ExitGate gate;
        if (gate.open() && current(job))
            set_last_error(
                with_error_code("Live updates could not start (unable to open volume).", code));
        return;
    }
    follow_journal(volume, job);
    os::close_handle(volume);
}

bool start_live_update_thread(LiveUpdateJob job) {
    try {
        std::thread(live_update_thread_main, std::move(job)).detach();
        return true;
    } catch (const std::exception&) {  // no thread (system_error) or no memory for it
        set_last_error("Live updates could not start (unable to create a thread).");
        return false;
    }
}

}  // namespace kavo
