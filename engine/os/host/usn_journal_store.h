// The records of one volume's change journal: USNs that only grow, a bounded size (the oldest
// records are dropped past it) and reads in the form of FSCTL_READ_USN_JOURNAL.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "../os.h"

namespace kavo::os::host {

// One change as a monitor reports it; becomes one USN_RECORD_V2.
struct JournalEntry {
    uint64_t frn = 0;
    uint64_t parentFrn = 0;
    uint32_t reason = 0;
    uint32_t attributes = 0;
    std::u16string name;
};

class UsnJournalStore {
public:
    // A new journal starts past USN 0, as a volume's journal does once it has a header.
    static constexpr int64_t first_usn = 8;

    UsnJournalStore(uint64_t journal_id, uint64_t maximum_size, uint64_t allocation_delta);

    void append(const JournalEntry& entry);
    // The monitor lost changes: every reader that has not passed this point fails with 1181.
    void mark_gap();
    void resize(uint64_t maximum_size, uint64_t allocation_delta);

    UsnJournalData query() const;
    // 0 on success, otherwise the Windows error code of the failed read.
    uint32_t read(const ReadUsnJournalData& request, void* out, uint32_t out_size,
                  uint32_t* bytes_returned) const;

private:
    void trim_locked();

    mutable std::mutex mutex_;
    const uint64_t journal_id_;
    uint64_t maximum_size_;
    uint64_t allocation_delta_;
    // The kept USN_RECORD_V2s back to back, so that the journal costs its own size and no more:
    // a kept record's bytes begin at its USN less the first kept one's.
    std::deque<unsigned char> bytes_;
    std::deque<int64_t> usns_;  // each kept record's USN, oldest first
    int64_t next_usn_ = first_usn;
    int64_t lowest_valid_usn_ = first_usn;
};

}  // namespace kavo::os::host
