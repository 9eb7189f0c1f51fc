// The journal's identity per volume: created on request, queried, never read yet.
#include "journal.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "host.h"

namespace kavo::os::host {
namespace {

struct Journal {
    UsnJournalData data{};
};

using Key = std::pair<std::string, dev_t>;

std::mutex g_mutex;
std::map<Key, Journal> g_journals;
uint64_t g_last_id = 0;

Key key_of(const Drive& drive) { return {drive.folder, drive.device}; }

// Journal ids differ between journals and between runs of the process, like a volume's.
uint64_t new_journal_id() {
    const uint64_t now = static_cast<uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count());
    g_last_id = now > g_last_id ? now : g_last_id + 1;
    return g_last_id;
}

}  // namespace

bool journal_query(const Drive& drive, UsnJournalData& out) {
    std::lock_guard lock(g_mutex);
    const auto found = g_journals.find(key_of(drive));
    if (found == g_journals.end()) return fail(error::journal_not_active);
    out = found->second.data;
    return true;
}

bool journal_create(const Drive& drive, const CreateUsnJournalData& in) {
    std::lock_guard lock(g_mutex);
    auto [it, created] = g_journals.try_emplace(key_of(drive));
    UsnJournalData& data = it->second.data;
    if (created) {
        data.usn_journal_id = new_journal_id();
        data.max_usn = INT64_MAX;
    }
    data.maximum_size = in.maximum_size;
    data.allocation_delta = in.allocation_delta;
    return true;
}

bool journal_read(const Drive& drive, const ReadUsnJournalData&, void*, uint32_t, uint32_t*) {
    std::lock_guard lock(g_mutex);
    if (!g_journals.contains(key_of(drive))) return fail(error::journal_not_active);
    return fail(error::not_supported);
}

void journal_delete_for_test(const Drive& drive) {
    std::lock_guard lock(g_mutex);
    g_journals.erase(key_of(drive));
}

}  // namespace kavo::os::host
