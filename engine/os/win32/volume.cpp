// Device control on an open volume: the change-journal requests.
#include <cstddef>
#include <string>

#include "win32.h"
// After windows.h, which it needs.
#include <winioctl.h>

namespace kavo::os {

static_assert(fsctl::query_usn_journal == FSCTL_QUERY_USN_JOURNAL);
static_assert(fsctl::create_usn_journal == FSCTL_CREATE_USN_JOURNAL);
static_assert(fsctl::enum_usn_data == FSCTL_ENUM_USN_DATA);
static_assert(fsctl::read_usn_journal == FSCTL_READ_USN_JOURNAL);

// Our request and answer structures are handed to the system as they are.
static_assert(sizeof(UsnJournalData) == sizeof(USN_JOURNAL_DATA) &&
              offsetof(UsnJournalData, next_usn) == offsetof(USN_JOURNAL_DATA, NextUsn));
static_assert(sizeof(CreateUsnJournalData) == sizeof(CREATE_USN_JOURNAL_DATA));
static_assert(sizeof(MftEnumData) == sizeof(MFT_ENUM_DATA) &&
              offsetof(MftEnumData, high_usn) == offsetof(MFT_ENUM_DATA, HighUsn));
static_assert(sizeof(ReadUsnJournalData) == sizeof(READ_USN_JOURNAL_DATA) &&
              offsetof(ReadUsnJournalData, usn_journal_id) ==
                  offsetof(READ_USN_JOURNAL_DATA, UsnJournalID));

static_assert(usn_record::file_reference_number == offsetof(USN_RECORD, FileReferenceNumber));
static_assert(usn_record::parent_file_reference_number ==
              offsetof(USN_RECORD, ParentFileReferenceNumber));
static_assert(usn_record::reason == offsetof(USN_RECORD, Reason));
static_assert(usn_record::file_attributes == offsetof(USN_RECORD, FileAttributes));
static_assert(usn_record::file_name_length == offsetof(USN_RECORD, FileNameLength));
static_assert(usn_record::file_name_offset == offsetof(USN_RECORD, FileNameOffset));
static_assert(usn_record::file_name == offsetof(USN_RECORD, FileName));

static_assert(usn_reason::file_delete == USN_REASON_FILE_DELETE);
static_assert(usn_reason::rename_old_name == USN_REASON_RENAME_OLD_NAME);
static_assert(usn_reason::rename_new_name == USN_REASON_RENAME_NEW_NAME);
static_assert(usn_reason::close == USN_REASON_CLOSE);

bool device_io_control(Handle device, uint32_t control_code, const void* in, uint32_t in_size,
                       void* out, uint32_t out_size, uint32_t* bytes_returned) {
    DWORD returned = 0;
    const bool ok = DeviceIoControl(win32::native(device), control_code, const_cast<void*>(in),
                                    in_size, out, out_size, &returned, nullptr) != FALSE;
    if (bytes_returned != nullptr) *bytes_returned = returned;
    return ok;
}

std::string journal_notice(Handle) { return {}; }

}  // namespace kavo::os
