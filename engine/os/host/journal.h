// The change journal of each served volume, as the volume's FSCTL dispatch reaches it.
// A journal belongs to a drive's folder and device and lives for the process; each call sets the
// thread's Windows error on failure, like the FSCTL it serves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "../os.h"
#include "drive_table.h"

namespace kavo::os::host {

// FSCTL_QUERY_USN_JOURNAL: fails with journal_not_active (1179) until the journal is created.
bool journal_query(const Drive& drive, UsnJournalData& out);
// FSCTL_CREATE_USN_JOURNAL: creates the journal, or keeps an existing one (its size may change).
bool journal_create(const Drive& drive, const CreateUsnJournalData& in);
// FSCTL_READ_USN_JOURNAL: the next USN (8 bytes) and the USN_RECORD_V2 records from in.start_usn.
bool journal_read(const Drive& drive, const ReadUsnJournalData& in, void* out, uint32_t out_size,
                  uint32_t* bytes_returned);

// ChangeMonitor::notice of the drive's monitor; empty when the drive has no journal.
std::string journal_notice(const Drive& drive);

// For tests: drops the drive's journal, so that queries fail with 1179 until it is created again
// (with a new journal id).
void journal_delete_for_test(const Drive& drive);
// For tests: the drive's monitor loses the events of what `changes` does, as in an overflow of
// the kernel's queue (ChangeMonitor::overflow_for_test). False when the drive has no journal.
bool journal_overflow_for_test(const Drive& drive, const std::function<void()>& changes);
// For tests and benchmarks: the overflows of the kernel's queue that the drive's monitor has
// recovered from (ChangeMonitor::overflows); 0 when the drive has no journal.
uint64_t journal_overflows(const Drive& drive);

}  // namespace kavo::os::host
