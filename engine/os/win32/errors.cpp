// Handles, the thread's last error and the system's message texts.
#include "win32.h"

namespace kavo::os {

Handle invalid_handle() { return win32::ours(INVALID_HANDLE_VALUE); }

uint32_t get_last_error() { return GetLastError(); }
void set_last_error_code(uint32_t code) { SetLastError(code); }

bool close_handle(Handle handle) { return CloseHandle(win32::native(handle)) != FALSE; }

std::string format_message(uint32_t code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) {
        const int needed = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length),
                                               nullptr, 0, nullptr, nullptr);
        if (needed > 0) {
            text.resize(static_cast<size_t>(needed));
            WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), needed,
                                nullptr, nullptr);
        }
    }
    if (buffer != nullptr) LocalFree(buffer);
    return text;
}

static_assert(error::file_not_found == ERROR_FILE_NOT_FOUND);
static_assert(error::path_not_found == ERROR_PATH_NOT_FOUND);
static_assert(error::access_denied == ERROR_ACCESS_DENIED);
static_assert(error::invalid_handle == ERROR_INVALID_HANDLE);
static_assert(error::not_enough_memory == ERROR_NOT_ENOUGH_MEMORY);
static_assert(error::no_more_files == ERROR_NO_MORE_FILES);
static_assert(error::handle_eof == ERROR_HANDLE_EOF);
static_assert(error::not_supported == ERROR_NOT_SUPPORTED);
static_assert(error::invalid_parameter == ERROR_INVALID_PARAMETER);
static_assert(error::insufficient_buffer == ERROR_INSUFFICIENT_BUFFER);
static_assert(error::journal_delete_in_progress == ERROR_JOURNAL_DELETE_IN_PROGRESS);
static_assert(error::journal_not_active == ERROR_JOURNAL_NOT_ACTIVE);
static_assert(error::journal_entry_deleted == ERROR_JOURNAL_ENTRY_DELETED);

}  // namespace kavo::os
