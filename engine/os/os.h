// The one door from the engine to the operating system.
//
// A narrow, Win32-shaped surface: the same operations, argument meanings, structure layouts and
// Windows error codes (u32) as the Windows calls the engine is written against. Failing calls
// leave their code for get_last_error(), per thread. os/win32 forwards to the real API; os/host
// serves the same contract on Linux over POSIX calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kavo::os {

// ---- Handles and errors ----------------------------------------------------------------------

struct HandleObject;
using Handle = HandleObject*;
Handle invalid_handle();

uint32_t get_last_error();
void set_last_error_code(uint32_t code);
bool close_handle(Handle handle);

namespace error {
inline constexpr uint32_t success = 0;
inline constexpr uint32_t file_not_found = 2;
inline constexpr uint32_t path_not_found = 3;
inline constexpr uint32_t access_denied = 5;
inline constexpr uint32_t invalid_handle = 6;
inline constexpr uint32_t not_enough_memory = 8;
inline constexpr uint32_t no_more_files = 18;
inline constexpr uint32_t handle_eof = 38;
inline constexpr uint32_t not_supported = 50;
inline constexpr uint32_t invalid_parameter = 87;
inline constexpr uint32_t insufficient_buffer = 122;
inline constexpr uint32_t journal_delete_in_progress = 1178;
inline constexpr uint32_t journal_not_active = 1179;
inline constexpr uint32_t journal_entry_deleted = 1181;
}  // namespace error

// The system's own message text for a code, untrimmed, in UTF-8; "" when it has none.
std::string format_message(uint32_t code);

// ---- Files -----------------------------------------------------------------------------------

namespace access {
inline constexpr uint32_t generic_read = 0x80000000u;
inline constexpr uint32_t file_read_attributes = 0x80u;
}  // namespace access

namespace share {
inline constexpr uint32_t read = 0x1, write = 0x2, del = 0x4;
inline constexpr uint32_t all = read | write | del;
}  // namespace share

namespace disposition {
inline constexpr uint32_t open_existing = 3;
}

namespace flag {
inline constexpr uint32_t attribute_normal = 0x80;
inline constexpr uint32_t backup_semantics = 0x02000000u;
inline constexpr uint32_t sequential_scan = 0x08000000u;
inline constexpr uint32_t random_access = 0x10000000u;
}  // namespace flag

namespace attr {
inline constexpr uint32_t readonly = 0x1, hidden = 0x2, system = 0x4, directory = 0x10,
                          archive = 0x20, normal = 0x80, reparse_point = 0x400;
inline constexpr uint32_t invalid = 0xFFFFFFFFu;
}  // namespace attr

// FILETIME values: 100-nanosecond intervals since 1601-01-01 UTC.
struct FileAttributeData {
    uint32_t attributes = 0;
    uint64_t creation_time = 0;
    uint64_t last_access_time = 0;
    uint64_t last_write_time = 0;
    uint64_t file_size = 0;
};

struct FileInformation {
    uint32_t attributes = 0;
    uint64_t creation_time = 0;
    uint64_t last_write_time = 0;
    uint32_t volume_serial = 0;
    uint64_t file_size = 0;
    uint32_t file_index_high = 0;
    uint32_t file_index_low = 0;
};

Handle create_file(const std::u16string& path, uint32_t access, uint32_t share_mode,
                   uint32_t disposition, uint32_t flags);
bool get_file_information_by_handle(Handle file, FileInformation& out);
uint32_t get_file_attributes(const std::u16string& path);
bool get_file_attributes_ex(const std::u16string& path, FileAttributeData& out);
bool read_file(Handle file, void* buffer, uint32_t bytes_to_read, uint32_t* bytes_read);

namespace seek {
inline constexpr uint32_t begin = 0, current = 1, end = 2;
}
bool set_file_pointer_ex(Handle file, int64_t distance, int64_t* new_position, uint32_t method);

// ---- Directory search ------------------------------------------------------------------------

enum class FindInfoLevel { standard = 0, basic = 1 };
namespace find_flag {
inline constexpr uint32_t large_fetch = 0x2;
}

struct FindData {
    uint32_t attributes = 0;
    uint64_t creation_time = 0;
    uint64_t last_write_time = 0;
    uint64_t file_size = 0;
    std::u16string name;
};

// pattern: a folder path followed by "\*". Returns invalid_handle() on failure.
Handle find_first_file_ex(const std::u16string& pattern, FindInfoLevel level, FindData& out,
                          uint32_t additional_flags);
bool find_next_file(Handle search, FindData& out);
bool find_close(Handle search);

// ---- Volumes and the change journal ----------------------------------------------------------

namespace fsctl {
inline constexpr uint32_t query_usn_journal = 0x000900F4u;
inline constexpr uint32_t create_usn_journal = 0x000900E7u;
inline constexpr uint32_t enum_usn_data = 0x000900B3u;
inline constexpr uint32_t read_usn_journal = 0x000900BBu;
}  // namespace fsctl

struct UsnJournalData {
    uint64_t usn_journal_id;
    int64_t first_usn;
    int64_t next_usn;
    int64_t lowest_valid_usn;
    int64_t max_usn;
    uint64_t maximum_size;
    uint64_t allocation_delta;
};
static_assert(sizeof(UsnJournalData) == 56);

struct CreateUsnJournalData {
    uint64_t maximum_size;
    uint64_t allocation_delta;
};

struct MftEnumData {
    uint64_t start_file_reference_number;
    int64_t low_usn;
    int64_t high_usn;
};
static_assert(sizeof(MftEnumData) == 24);

struct ReadUsnJournalData {
    int64_t start_usn;
    uint32_t reason_mask;
    uint32_t return_only_on_close;
    uint64_t timeout;
    uint64_t bytes_to_wait_for;
    uint64_t usn_journal_id;
};
static_assert(sizeof(ReadUsnJournalData) == 40);

// USN_RECORD_V2 byte offsets (little-endian).
namespace usn_record {
inline constexpr size_t record_length = 0, major_version = 4, file_reference_number = 8,
                        parent_file_reference_number = 16, usn = 24, timestamp = 32, reason = 40,
                        source_info = 44, security_id = 48, file_attributes = 52,
                        file_name_length = 56, file_name_offset = 58, file_name = 60;
}

namespace usn_reason {
inline constexpr uint32_t data_overwrite = 0x1, data_extend = 0x2, data_truncation = 0x4,
                          file_create = 0x100, file_delete = 0x200, rename_old_name = 0x1000,
                          rename_new_name = 0x2000, basic_info_change = 0x8000, close = 0x80000000u;
}

bool device_io_control(Handle device, uint32_t control_code, const void* in, uint32_t in_size,
                       void* out, uint32_t out_size, uint32_t* bytes_returned);
// What the user should know of how the open volume's change journal follows its changes, in
// UTF-8: empty while it follows every change as it happens (on Windows, always).
std::string journal_notice(Handle volume);

// ---- Drives ----------------------------------------------------------------------------------

namespace drive_type {
inline constexpr uint32_t unknown = 0, no_root_dir = 1, removable = 2, fixed = 3, remote = 4,
                          cdrom = 5, ramdisk = 6;
}

// Fills buffer with NUL-terminated root strings ("C:\") ending in an empty one. Answers the
// length written without the final NUL, or the length needed when the buffer is too small.
uint32_t get_logical_drive_strings(uint32_t buffer_length, char16_t* buffer);
uint32_t get_drive_type(const std::u16string& root);
// Only the file-system name is asked for; it is written NUL-terminated into fs_name.
bool get_volume_information(const std::u16string& root, char16_t* fs_name, uint32_t fs_name_size);

// ---- Shell -----------------------------------------------------------------------------------

namespace fo {
inline constexpr uint32_t func_delete = 0x3;
inline constexpr uint16_t silent = 0x4, noconfirmation = 0x10, allowundo = 0x40, noerrorui = 0x400,
                          wantnukewarning = 0x4000;
}  // namespace fo

struct ShFileOperation {
    uint32_t func = 0;
    std::u16string from;  // one path
    uint16_t flags = 0;
    bool any_operations_aborted = false;
};

// 0 on success, otherwise a nonzero error code.
int sh_file_operation(ShFileOperation& op);

// ---- Text ------------------------------------------------------------------------------------

namespace code_page {
inline constexpr uint32_t acp = 0, utf8 = 65001;
}

// Both return the number of units written, or needed when out is null; 0 on failure.
// Neither stops at an embedded NUL; malformed input becomes U+FFFD.
int multi_byte_to_wide_char(uint32_t code_page, uint32_t flags, const char* in, int in_length,
                            char16_t* out, int out_length);
int wide_char_to_multi_byte(uint32_t code_page, uint32_t flags, const char16_t* in, int in_length,
                            char* out, int out_length);

namespace cstr {
inline constexpr int less_than = 1, equal = 2, greater_than = 3;
}
int compare_string_ordinal(const char16_t* a, int a_length, const char16_t* b, int b_length,
                           bool ignore_case);

// ---- Processors ------------------------------------------------------------------------------

// The processors this process may run on (its affinity, not all the machine has); at least 1.
unsigned usable_processor_count();

// ---- Memory ----------------------------------------------------------------------------------

// Hands the heap's free memory back to the system (after a large structure was freed).
void release_free_memory();
// Whole pages for one large array, in large pages where the system gives them (fewer page
// faults); nullptr when there is no memory. Freed with free_pages and the same size. Only the
// whole large pages within the first `filling` bytes are large: the rest is room that is filled
// slowly, if ever, and a large page there would be resident at its first touch.
void* allocate_pages(size_t bytes, size_t filling = SIZE_MAX);
void free_pages(void* pages, size_t bytes);

// ---- Locks -----------------------------------------------------------------------------------

// A slim shared/exclusive lock; meets SharedLockable, so std::shared_lock and std::unique_lock
// work with it.
class SrwLock {
public:
    SrwLock();
    ~SrwLock();
    SrwLock(const SrwLock&) = delete;
    SrwLock& operator=(const SrwLock&) = delete;
    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();

private:
    alignas(void*) unsigned char storage_[64];
};

}  // namespace kavo::os
