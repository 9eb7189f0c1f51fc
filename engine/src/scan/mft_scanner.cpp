// The master-file-table scan: raw volume, change journal, FSCTL_ENUM_USN_DATA, paths from the
// directory map.
#include <cstdint>
#include <cstring>

#include "../../os/os.h"
#include "../core/last_error.h"
#include "../core/state.h"
#include "../index/record_store.h"
#include "entry_table.h"
#include "scanners.h"
#include "usn_records.h"

namespace kavo {
namespace {

constexpr uint32_t kEnumBufferBytes = 4194304;
constexpr size_t kDirectoryMapHint = 500000;
constexpr size_t kNameUnitsHint = 16 * kDirectoryMapHint;
constexpr uint64_t kProgressEvery = 16384;
constexpr uint64_t kJournalMaximumSize = 33554432;
constexpr uint64_t kJournalAllocationDelta = 8388608;

std::u16string volume_path(const std::u16string& letter) { return u"\\\\.\\" + letter + u":"; }

os::Handle open_volume(const std::u16string& letter) {
    return os::create_file(volume_path(letter), os::access::generic_read, os::share::all,
                           os::disposition::open_existing, os::flag::attribute_normal);
}

// The volume, closed on every way out of the scan.
class VolumeHandle {
public:
    explicit VolumeHandle(os::Handle handle) : handle_(handle) {}
    ~VolumeHandle() { close(); }
    VolumeHandle(const VolumeHandle&) = delete;
    VolumeHandle& operator=(const VolumeHandle&) = delete;
    os::Handle get() const { return handle_; }
    void close() {
        if (handle_ != os::invalid_handle()) os::close_handle(handle_);
        handle_ = os::invalid_handle();
    }

private:
    os::Handle handle_;
};

bool query_journal(os::Handle volume, os::UsnJournalData& journal) {
    uint32_t returned = 0;
    return os::device_io_control(volume, os::fsctl::query_usn_journal, nullptr, 0, &journal,
                                 sizeof journal, &returned);
}

}  // namespace

bool can_open_volume(const std::u16string& letter) {
    const os::Handle volume = open_volume(letter);
    if (volume == os::invalid_handle()) return false;
    os::close_handle(volume);
    return true;
}

bool scan_volume_mft(const std::u16string& letter, VolumeScan& scan, bool includeFolders,
                     uint64_t generation, bool& cancelled, std::string& errorText) {
    scan = VolumeScan{};
    cancelled = false;
    const std::u16string rootPath = letter + u":\\";
    const auto is_superseded = [&] { return superseded(index_generation, generation); };

    const os::Handle volumeHandle = open_volume(letter);
    if (volumeHandle == os::invalid_handle()) {
        errorText = with_error_code(
            "Unable to open volume. Run as administrator and ensure the target drive is NTFS.",
            os::get_last_error());
        return false;
    }
    VolumeHandle volume(volumeHandle);

    const os::Handle root =
        os::create_file(rootPath, os::access::file_read_attributes, os::share::all,
                        os::disposition::open_existing, os::flag::backup_semantics);
    if (root == os::invalid_handle()) {
        errorText = "Failed to open drive root handle.";
        return false;
    }
    os::FileInformation rootInfo;
    const bool rootRead = os::get_file_information_by_handle(root, rootInfo);
    os::close_handle(root);
    if (!rootRead) {
        errorText = "Failed to read root file reference number.";
        return false;
    }
    const uint64_t rootFrn = (uint64_t{rootInfo.file_index_high} << 32) | rootInfo.file_index_low;

    os::UsnJournalData journal{};
    bool journalActive = query_journal(volume.get(), journal);
    if (!journalActive) {
        const uint32_t error = os::get_last_error();
        if (error != os::error::journal_delete_in_progress &&
            error != os::error::journal_not_active && error != os::error::file_not_found) {
            errorText = with_error_code("Failed to query USN journal.", error);
            return false;
        }
        const os::CreateUsnJournalData create{kJournalMaximumSize, kJournalAllocationDelta};
        uint32_t returned = 0;
        os::device_io_control(volume.get(), os::fsctl::create_usn_journal, &create, sizeof create,
                              nullptr, 0, &returned);
        journalActive = query_journal(volume.get(), journal);
    }

    os::MftEnumData request{0, 0, journalActive ? journal.next_usn : INT64_MAX};
    // Pages of its own, which come zero-filled: a block this large freed to the heap would raise
    // its trim threshold.
    RawArray<unsigned char> buffer;
    buffer.resize(kEnumBufferBytes);
    EntryTable entries(kDirectoryMapHint, kNameUnitsHint);
    uint64_t count = 0;
    for (;;) {
        if (is_superseded()) {
            cancelled = true;
            return false;
        }
        uint32_t returned = 0;
        if (!os::device_io_control(volume.get(), os::fsctl::enum_usn_data, &request, sizeof request,
                                   buffer.data(), kEnumBufferBytes, &returned)) {
            const uint32_t error = os::get_last_error();
            if (error == os::error::handle_eof) break;
            errorText =
                with_error_code("MFT enumeration failed during DeviceIoControl call.", error);
            return false;
        }
        if (returned <= 8) break;
        std::memcpy(&request.start_file_reference_number, buffer.data(), 8);
        UsnRecordWalker walker(buffer.data(), returned);
        for (UsnRecord record; walker.next(record);) {
            if (!record.has_name()) continue;
            const bool isDirectory = (record.attributes & os::attr::directory) != 0;
            entries.add(record.frn, record.parentFrn, record.nameBytes, record.nameLength / 2,
                        isDirectory);
            if (!isDirectory && ++count % kProgressEvery == 0) indexed_count.store(count);
        }
    }
    volume.close();
    if (is_superseded()) {
        cancelled = true;
        return false;
    }

    entries.set_root(rootFrn);
    RecordStore records;
    if (!entries.build_records(rootFrn, rootPath, includeFolders, records, is_superseded)) {
        cancelled = true;
        return false;
    }
    DirectoryMap dirMap = entries.folder_map();

    scan.records = std::move(records);
    scan.dirMap = std::move(dirMap);
    scan.rootFrn = rootFrn;
    scan.rootPath = rootPath;
    scan.journalActive = journalActive;
    if (journalActive) {
        scan.journalId = journal.usn_journal_id;
        scan.nextUsn = journal.next_usn;
    }
    return true;
}

}  // namespace kavo
