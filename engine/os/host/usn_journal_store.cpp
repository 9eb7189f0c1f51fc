/*
 * Keeps one change journal in memory as encoded USN_RECORD_V2 records stored back to back, with a
 * parallel deque holding each record's USN. A record's USN is its byte offset in the journal
 * stream. Because of that, a kept record starts at its USN minus lowest_valid_usn_. append encodes
 * outside mutex_ and then stamps the USN and appends under it. trim_locked drops the oldest whole
 * records once the bytes exceed maximum_size_. read finds the start record by binary search over
 * usns_, copies the records that match the reason mask, and puts the USN to resume from ahead of
 * them.
 */
#include "usn_journal_store.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace kavo::os::host {
namespace {

// The Unix epoch expressed as a FILETIME, in 100-nanosecond intervals since 1601-01-01 UTC.
constexpr uint64_t kUnixEpochAsFiletime = 116444736000000000ull;

uint64_t filetime_now() {
    using namespace std::chrono;
    const auto since_epoch = system_clock::now().time_since_epoch();
    // Nanoseconds divided by 100 give FILETIME ticks, so a clock reading exactly the Unix epoch
    // returns the constant itself.
    return kUnixEpochAsFiletime +
           static_cast<uint64_t>(duration_cast<nanoseconds>(since_epoch).count() / 100);
}

template <typename T>
void put(std::vector<unsigned char>& bytes, size_t offset, T value) {
    // memcpy copies the value in host byte order and allows an offset that is not aligned for T.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

std::vector<unsigned char> encode(const JournalEntry& entry, int64_t usn) {
    const size_t name_bytes = entry.name.size() * sizeof(char16_t);
    // The size is rounded up to a multiple of 8 so that the next record stays 8-aligned. For
    // example, a 3-unit name gives 60 + 6 = 66 bytes, which rounds to 72.
    const size_t length = (usn_record::file_name + name_bytes + 7) & ~size_t{7};
    // Zero-filled, so source_info, security_id and the padding after the name read as 0.
    std::vector<unsigned char> bytes(length, 0);
    put<uint32_t>(bytes, usn_record::record_length, static_cast<uint32_t>(length));
    put<uint16_t>(bytes, usn_record::major_version, 2);
    put<uint64_t>(bytes, usn_record::file_reference_number, entry.frn);
    put<uint64_t>(bytes, usn_record::parent_file_reference_number, entry.parentFrn);
    put<int64_t>(bytes, usn_record::usn, usn);
    put<uint64_t>(bytes, usn_record::timestamp, filetime_now());
    put<uint32_t>(bytes, usn_record::reason, entry.reason);
    put<uint32_t>(bytes, usn_record::file_attributes, entry.attributes);
    // This field holds the name's length in bytes, not in UTF-16 units.
    put<uint16_t>(bytes, usn_record::file_name_length, static_cast<uint16_t>(name_bytes));
    put<uint16_t>(bytes, usn_record::file_name_offset, usn_record::file_name);
    std::memcpy(bytes.data() + usn_record::file_name, entry.name.data(), name_bytes);
    return bytes;
}

}  // namespace

UsnJournalStore::UsnJournalStore(uint64_t journal_id, uint64_t maximum_size,
                                 uint64_t allocation_delta)
    : journal_id_(journal_id), maximum_size_(maximum_size), allocation_delta_(allocation_delta) {}

void UsnJournalStore::append(const JournalEntry& entry) {
    // Encoding happens before the lock is taken, so the allocation and the copy do not hold
    // mutex_. USN 0 is only a placeholder until the stamp below.
    std::vector<unsigned char> bytes = encode(entry, 0);
    std::lock_guard lock(mutex_);
    put<int64_t>(bytes, usn_record::usn, next_usn_);
    usns_.push_back(next_usn_);
    // USNs advance by record length: a 72-byte record at USN 8 makes the next USN 80.
    next_usn_ += static_cast<int64_t>(bytes.size());
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    trim_locked();
}

void UsnJournalStore::mark_gap() {
    std::lock_guard lock(mutex_);
    bytes_.clear();
    usns_.clear();
    // The skipped USN keeps a reader that had caught up with the old end from reading on.
    next_usn_ += 8;
    // After a gap no record is kept, so lowest and next are equal and any earlier start USN fails
    // in read.
    lowest_valid_usn_ = next_usn_;
}

void UsnJournalStore::resize(uint64_t maximum_size, uint64_t allocation_delta) {
    std::lock_guard lock(mutex_);
    maximum_size_ = maximum_size;
    allocation_delta_ = allocation_delta;
    trim_locked();
}

// Must be called with mutex_ held. dropped is the byte count from the front up to the first record
// still kept, measured against the old lowest_valid_usn_. For example, records at 8 (72 bytes) and
// 80 (64 bytes) with a maximum of 100 give 136 > 100. Popping the record at 8 sets dropped to 80 -
// 8 = 72, which leaves 64 bytes, so the loop stops. Popping the last record drops every byte.
void UsnJournalStore::trim_locked() {
    size_t dropped = 0;
    while (!usns_.empty() && bytes_.size() - dropped > maximum_size_) {
        usns_.pop_front();
        dropped =
            usns_.empty() ? bytes_.size() : static_cast<size_t>(usns_.front() - lowest_valid_usn_);
    }
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(dropped));
    // With nothing left, the lowest valid USN becomes next_usn_, so reads from before it fail.
    lowest_valid_usn_ = usns_.empty() ? next_usn_ : usns_.front();
}

UsnJournalData UsnJournalStore::query() const {
    std::lock_guard lock(mutex_);
    UsnJournalData data{};
    data.usn_journal_id = journal_id_;
    data.first_usn = lowest_valid_usn_;
    data.next_usn = next_usn_;
    data.lowest_valid_usn = lowest_valid_usn_;
    // The reported maximum USN is INT64_MAX.
    data.max_usn = INT64_MAX;
    data.maximum_size = maximum_size_;
    data.allocation_delta = allocation_delta_;
    return data;
}

uint32_t UsnJournalStore::read(const ReadUsnJournalData& request, void* out, uint32_t out_size,
                               uint32_t* bytes_returned) const {
    if (bytes_returned != nullptr) *bytes_returned = 0;
    // These checks run before the lock is taken. The buffer must at least hold the leading 8-byte
    // next USN.
    if (out == nullptr || out_size < sizeof(int64_t)) return error::insufficient_buffer;
    std::lock_guard lock(mutex_);
    if (request.usn_journal_id != journal_id_) return error::invalid_parameter;
    // A start USN past the end is accepted and returns no records. Only a start before the kept
    // range fails.
    if (request.start_usn < lowest_valid_usn_) return error::journal_entry_deleted;

    auto* bytes = static_cast<unsigned char*>(out);
    // A start USN that falls inside a record begins at the following record.
    auto next = std::lower_bound(usns_.begin(), usns_.end(), request.start_usn);
    size_t written = sizeof(int64_t);
    for (; next != usns_.end(); ++next) {
        const auto at = bytes_.begin() + static_cast<std::ptrdiff_t>(*next - lowest_valid_usn_);
        // The last record ends at the end of bytes_. Every other record ends where the next
        // record's USN begins.
        const auto end = next + 1 == usns_.end()
                             ? bytes_.end()
                             : at + static_cast<std::ptrdiff_t>(next[1] - *next);
        uint32_t reason = 0;
        std::copy(at + usn_record::reason, at + usn_record::reason + sizeof reason,
                  reinterpret_cast<unsigned char*>(&reason));
        // Records rejected by the mask are skipped without stopping, so next moves past them.
        if ((reason & request.reason_mask) == 0) continue;
        const auto length = static_cast<size_t>(end - at);
        // Stops at the first matching record that does not fit, leaving next on it so the caller
        // resumes there.
        if (written + length > out_size) break;
        std::copy(at, end, bytes + written);
        written += length;
    }
    // Once every record is consumed, the resume point is the journal's next USN, or the caller's
    // start USN if that lies beyond it.
    const int64_t next_usn = next == usns_.end() ? std::max(next_usn_, request.start_usn) : *next;
    std::memcpy(bytes, &next_usn, sizeof next_usn);
    if (bytes_returned != nullptr) *bytes_returned = static_cast<uint32_t>(written);
    return error::success;
}

}  // namespace kavo::os::host
