// The journals of the served volumes, keyed by folder and device: each one a bounded record
// store fed by its own change monitor from the moment it is created.
#include "journal.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "change_monitor.h"
#include "host.h"
#include "usn_journal_store.h"

namespace kavo::os::host {
namespace {

struct Journal {
    explicit Journal(uint64_t id, const CreateUsnJournalData& in)
        : store(id, in.maximum_size, in.allocation_delta) {}
    UsnJournalStore store;
    std::unique_ptr<ChangeMonitor> monitor;  // destroyed first: it writes into the store
};

using Key = std::pair<std::string, dev_t>;

std::mutex g_mutex;
std::map<Key, std::shared_ptr<Journal>> g_journals;
uint64_t g_last_id = 0;

Key key_of(const Drive& drive) { return {drive.folder, drive.device}; }

// Journal ids differ between journals and between runs of the process, like a volume's.
uint64_t new_journal_id() {
    const uint64_t now = static_cast<uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count());
    g_last_id = now > g_last_id ? now : g_last_id + 1;
    return g_last_id;
}

std::shared_ptr<Journal> find(const Drive& drive) {
    std::lock_guard lock(g_mutex);
    const auto found = g_journals.find(key_of(drive));
    return found == g_journals.end() ? nullptr : found->second;
}

}  // namespace

bool journal_query(const Drive& drive, UsnJournalData& out) {
    const auto journal = find(drive);
    if (!journal) return fail(error::journal_not_active);
    out = journal->store.query();
    return true;
}

// A journal without a monitor would silently miss every change, so it is not created.
bool journal_create(const Drive& drive, const CreateUsnJournalData& in) {
    std::lock_guard lock(g_mutex);
    if (const auto found = g_journals.find(key_of(drive)); found != g_journals.end()) {
        found->second->store.resize(in.maximum_size, in.allocation_delta);
        return true;
    }
    auto journal = std::make_shared<Journal>(new_journal_id(), in);
    journal->monitor = start_change_monitor(drive, journal->store);
    if (!journal->monitor) return false;
    g_journals.emplace(key_of(drive), std::move(journal));
    return true;
}

bool journal_read(const Drive& drive, const ReadUsnJournalData& in, void* out, uint32_t out_size,
                  uint32_t* bytes_returned) {
    const auto journal = find(drive);
    if (!journal) return fail(error::journal_not_active);
    const uint32_t code = journal->store.read(in, out, out_size, bytes_returned);
    return code == error::success ? true : fail(code);
}

void journal_delete_for_test(const Drive& drive) {
    std::shared_ptr<Journal> doomed;
    {
        std::lock_guard lock(g_mutex);
        const auto found = g_journals.find(key_of(drive));
        if (found == g_journals.end()) return;
        doomed = std::move(found->second);
        g_journals.erase(found);
    }
    // A reader may still hold the journal; its monitor stops now all the same.
    doomed->monitor.reset();
}

}  // namespace kavo::os::host
