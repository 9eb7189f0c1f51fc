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

struct Registry {
    std::mutex mutex;
    std::map<Key, std::shared_ptr<Journal>> journals;
    uint64_t last_id = 0;
};

// Never destroyed: monitors and detached live-update threads may still use it while the
// process exits.
Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

Key key_of(const Drive& drive) { return {drive.folder, drive.device}; }

// Journal ids differ between journals and between runs of the process, like a volume's.
uint64_t new_journal_id() {
    const uint64_t now =
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    uint64_t& last = registry().last_id;
    last = now > last ? now : last + 1;
    return last;
}

std::shared_ptr<Journal> find(const Drive& drive) {
    std::lock_guard lock(registry().mutex);
    const auto found = registry().journals.find(key_of(drive));
    return found == registry().journals.end() ? nullptr : found->second;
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
    std::lock_guard lock(registry().mutex);
    if (const auto found = registry().journals.find(key_of(drive));
        found != registry().journals.end()) {
        found->second->store.resize(in.maximum_size, in.allocation_delta);
        return true;
    }
    auto journal = std::make_shared<Journal>(new_journal_id(), in);
    journal->monitor = start_change_monitor(drive, journal->store);
    if (!journal->monitor) return false;
    registry().journals.emplace(key_of(drive), std::move(journal));
    return true;
}

bool journal_read(const Drive& drive, const ReadUsnJournalData& in, void* out, uint32_t out_size,
                  uint32_t* bytes_returned) {
    const auto journal = find(drive);
    if (!journal) return fail(error::journal_not_active);
    const uint32_t code = journal->store.read(in, out, out_size, bytes_returned);
    return code == error::success ? true : fail(code);
}

std::string journal_notice(const Drive& drive) {
    const auto journal = find(drive);
    return journal ? journal->monitor->notice() : std::string();
}

void journal_delete_for_test(const Drive& drive) {
    std::shared_ptr<Journal> doomed;
    {
        std::lock_guard lock(registry().mutex);
        const auto found = registry().journals.find(key_of(drive));
        if (found == registry().journals.end()) return;
        doomed = std::move(found->second);
        registry().journals.erase(found);
    }
    // A reader may still hold the journal; its monitor stops now all the same.
    doomed->monitor.reset();
}

bool journal_overflow_for_test(const Drive& drive, const std::function<void()>& changes) {
    const auto journal = find(drive);
    if (!journal) return false;
    journal->monitor->overflow_for_test(changes);
    return true;
}

uint64_t journal_overflows(const Drive& drive) {
    const auto journal = find(drive);
    return journal ? journal->monitor->overflows() : 0;
}

}  // namespace kavo::os::host
