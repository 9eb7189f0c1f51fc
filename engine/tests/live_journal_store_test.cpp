// The bounded journal store as FSCTL_READ_USN_JOURNAL serves it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "os/host/usn_journal_store.h"
#include "src/scan/usn_records.h"
#include "test_helpers.h"

namespace kavo::os::host {
namespace {

using kavo::test::w;

// The id every store here is made with; read_from passes it unless told otherwise.
constexpr uint64_t kId = 77;

// `names` and `usns` are filled only when `code` is 0. `next` is the USN a following read should
// start from.
struct ReadResult {
    uint32_t code = 0;
    int64_t next = 0;
    std::vector<std::u16string> names;
    std::vector<int64_t> usns;
};

// Defaults are a 4096-byte buffer, the store's id and a mask taking every reason.
ReadResult read_from(const UsnJournalStore& store, int64_t start, uint32_t buffer_size = 4096,
                     uint64_t id = kId, uint32_t mask = 0xFFFFFFFFu) {
    ReadUsnJournalData request{start, mask, 0, 0, 0, id};
    std::vector<unsigned char> buffer(buffer_size);
    uint32_t returned = 0;
    ReadResult result;
    result.code = store.read(request, buffer.data(), buffer_size, &returned);
    if (result.code != 0) return result;
    // The block starts with the next USN; the records follow it.
    std::memcpy(&result.next, buffer.data(), 8);
    UsnRecordWalker walker(buffer.data(), returned);
    for (UsnRecord record; walker.next(record);) {
        result.names.push_back(record.name());
        result.usns.push_back(record.usn);
    }
    return result;
}

// Every entry shares the same two leading numbers and attributes; only the name and reason vary
// between calls.
JournalEntry entry(const char* name, uint32_t reason = usn_reason::file_create) {
    return {10, 5, reason, attr::archive, w(name)};
}

TEST(LiveJournalStore, ReadsFromAnyKeptUsnAndReportsTheNextOne) {
    UsnJournalStore store(kId, 1 << 20, 1 << 16);
    const int64_t start = store.query().next_usn;
    EXPECT_GT(start, 0);  // a journal at USN 0 would never be followed
    for (const char* name : {"a", "bb", "ccc"}) store.append(entry(name));
    const ReadResult all = read_from(store, start);
    ASSERT_EQ(all.code, 0u);
    EXPECT_EQ(all.names, (std::vector<std::u16string>{u"a", u"bb", u"ccc"}));
    // The first record kept carries the USN the query reported as next before it was appended.
    EXPECT_EQ(all.usns.front(), start);
    EXPECT_EQ(all.next, store.query().next_usn);

    // Starting at the second record's USN skips the first.
    const ReadResult rest = read_from(store, all.usns[1]);
    EXPECT_EQ(rest.names, (std::vector<std::u16string>{u"bb", u"ccc"}));

    // Reading from the reported next USN gives an empty block whose next USN is unchanged.
    const ReadResult nothing_new = read_from(store, all.next);
    ASSERT_EQ(nothing_new.code, 0u);
    EXPECT_TRUE(nothing_new.names.empty());
    EXPECT_EQ(nothing_new.next, all.next);
}

TEST(LiveJournalStore, AFullBufferEndsTheBlockAndTheCursorResumesThere) {
    UsnJournalStore store(kId, 1 << 20, 1 << 16);
    const int64_t start = store.query().next_usn;
    for (const char* name : {"one", "two", "three"}) store.append(entry(name));
    // 72 bytes is the size of the record for "one", and "two" is as long, so only the first record
    // fits after the 8-byte USN.
    const ReadResult first = read_from(store, start, 8 + 72);  // room for one record
    EXPECT_EQ(first.names, (std::vector<std::u16string>{u"one"}));
    const ReadResult second = read_from(store, first.next);
    EXPECT_EQ(second.names, (std::vector<std::u16string>{u"two", u"three"}));
}

// Only records whose reason shares a bit with the mask are returned.
TEST(LiveJournalStore, TheReasonMaskFiltersRecords) {
    UsnJournalStore store(kId, 1 << 20, 1 << 16);
    const int64_t start = store.query().next_usn;
    store.append(entry("made"));
    store.append(entry("gone", usn_reason::file_delete));
    const ReadResult deletes = read_from(store, start, 4096, kId, usn_reason::file_delete);
    EXPECT_EQ(deletes.names, (std::vector<std::u16string>{u"gone"}));
}

// Each case builds a new store holding three records and reads them from its first USN.
TEST(LiveJournalStore, FailedReads) {
    struct Case {
        const char* what;
        uint64_t maximum_size;
        bool gap;
        uint64_t id;
        uint32_t buffer;
        uint32_t code;
    };
    const Case cases[] = {
        {"wrong journal id", 1 << 20, false, kId + 1, 4096, error::invalid_parameter},
        {"oldest records dropped past the maximum size", 100, false, kId, 4096,
         error::journal_entry_deleted},
        {"a gap left by the monitor", 1 << 20, true, kId, 4096, error::journal_entry_deleted},
        {"no room for the next USN", 1 << 20, false, kId, 4, error::insufficient_buffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsnJournalStore store(kId, c.maximum_size, 0);
        const int64_t start = store.query().next_usn;
        for (const char* name : {"first", "second", "third"}) store.append(entry(name));
        if (c.gap) store.mark_gap();
        EXPECT_EQ(read_from(store, start, c.buffer, c.id).code, c.code);
    }
}

// A gap fails even a read that starts past every record. A reader recovers by querying again and
// reading from the new next USN.
TEST(LiveJournalStore, AGapAlsoStopsAReaderThatHadCaughtUp) {
    UsnJournalStore store(kId, 1 << 20, 0);
    store.append(entry("seen"));
    const int64_t caught_up = store.query().next_usn;
    store.mark_gap();
    EXPECT_EQ(read_from(store, caught_up).code, error::journal_entry_deleted);
    const int64_t fresh = store.query().next_usn;  // a new reader starts from the query
    store.append(entry("after"));
    EXPECT_EQ(read_from(store, fresh).names, (std::vector<std::u16string>{u"after"}));
}

// With a 1000-byte maximum, 200 appends must keep USNs rising and keep the span from the lowest
// valid USN to the next one within 1000 bytes.
TEST(LiveJournalStore, UsnsOnlyGrowAndTheSizeStaysBounded) {
    UsnJournalStore store(kId, 1000, 0);
    int64_t last = 0;
    for (int i = 0; i < 200; ++i) {
        store.append(entry("file.txt"));
        const UsnJournalData data = store.query();
        EXPECT_GT(data.next_usn, last);
        last = data.next_usn;
        EXPECT_LE(data.next_usn - data.lowest_valid_usn, 1000);
    }
    // Reading from the lowest valid USN must still work and return records.
    const ReadResult kept = read_from(store, store.query().lowest_valid_usn);
    ASSERT_EQ(kept.code, 0u);
    EXPECT_FALSE(kept.names.empty());
}

}  // namespace
}  // namespace kavo::os::host
