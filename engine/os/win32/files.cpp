// Files and folders: open, information, attributes, reads, seeks and the directory search.
#include <cwchar>

#include "win32.h"

namespace kavo::os {

static_assert(access::generic_read == GENERIC_READ);
static_assert(access::file_read_attributes == FILE_READ_ATTRIBUTES);
static_assert(share::read == FILE_SHARE_READ && share::write == FILE_SHARE_WRITE &&
              share::del == FILE_SHARE_DELETE);
static_assert(disposition::open_existing == OPEN_EXISTING);
static_assert(flag::attribute_normal == FILE_ATTRIBUTE_NORMAL);
static_assert(flag::backup_semantics == FILE_FLAG_BACKUP_SEMANTICS);
static_assert(flag::sequential_scan == FILE_FLAG_SEQUENTIAL_SCAN);
static_assert(flag::random_access == FILE_FLAG_RANDOM_ACCESS);
static_assert(attr::readonly == FILE_ATTRIBUTE_READONLY && attr::hidden == FILE_ATTRIBUTE_HIDDEN &&
              attr::system == FILE_ATTRIBUTE_SYSTEM &&
              attr::directory == FILE_ATTRIBUTE_DIRECTORY &&
              attr::archive == FILE_ATTRIBUTE_ARCHIVE && attr::normal == FILE_ATTRIBUTE_NORMAL &&
              attr::reparse_point == FILE_ATTRIBUTE_REPARSE_POINT);
static_assert(attr::invalid == INVALID_FILE_ATTRIBUTES);
static_assert(seek::begin == FILE_BEGIN && seek::current == FILE_CURRENT && seek::end == FILE_END);
static_assert(static_cast<int>(FindInfoLevel::standard) == FindExInfoStandard &&
              static_cast<int>(FindInfoLevel::basic) == FindExInfoBasic);
static_assert(find_flag::large_fetch == FIND_FIRST_EX_LARGE_FETCH);

Handle create_file(const std::u16string& path, uint32_t access, uint32_t share_mode,
                   uint32_t disposition, uint32_t flags) {
    return win32::ours(
        CreateFileW(win32::wide(path), access, share_mode, nullptr, disposition, flags, nullptr));
}

bool get_file_information_by_handle(Handle file, FileInformation& out) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(win32::native(file), &info)) return false;
    out.attributes = info.dwFileAttributes;
    out.creation_time = win32::join(info.ftCreationTime);
    out.last_write_time = win32::join(info.ftLastWriteTime);
    out.volume_serial = info.dwVolumeSerialNumber;
    out.file_size = win32::join(info.nFileSizeHigh, info.nFileSizeLow);
    out.file_index_high = info.nFileIndexHigh;
    out.file_index_low = info.nFileIndexLow;
    return true;
}

uint32_t get_file_attributes(const std::u16string& path) {
    return GetFileAttributesW(win32::wide(path));
}

bool get_file_attributes_ex(const std::u16string& path, FileAttributeData& out) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(win32::wide(path), GetFileExInfoStandard, &data)) return false;
    out.attributes = data.dwFileAttributes;
    out.creation_time = win32::join(data.ftCreationTime);
    out.last_access_time = win32::join(data.ftLastAccessTime);
    out.last_write_time = win32::join(data.ftLastWriteTime);
    out.file_size = win32::join(data.nFileSizeHigh, data.nFileSizeLow);
    return true;
}

bool read_file(Handle file, void* buffer, uint32_t bytes_to_read, uint32_t* bytes_read) {
    DWORD done = 0;
    const bool ok = ReadFile(win32::native(file), buffer, bytes_to_read, &done, nullptr) != FALSE;
    if (bytes_read != nullptr) *bytes_read = done;
    return ok;
}

bool set_file_pointer_ex(Handle file, int64_t distance, int64_t* new_position, uint32_t method) {
    LARGE_INTEGER move;
    move.QuadPart = distance;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(win32::native(file), move, &position, method)) return false;
    if (new_position != nullptr) *new_position = position.QuadPart;
    return true;
}

namespace {
void copy_find_data(const WIN32_FIND_DATAW& data, FindData& out) {
    out.attributes = data.dwFileAttributes;
    out.creation_time = win32::join(data.ftCreationTime);
    out.last_write_time = win32::join(data.ftLastWriteTime);
    out.file_size = win32::join(data.nFileSizeHigh, data.nFileSizeLow);
    const wchar_t* name = data.cFileName;
    out.name.assign(reinterpret_cast<const char16_t*>(name), wcsnlen(name, MAX_PATH));
}
}  // namespace

Handle find_first_file_ex(const std::u16string& pattern, FindInfoLevel level, FindData& out,
                          uint32_t additional_flags) {
    WIN32_FIND_DATAW data;
    const HANDLE search =
        FindFirstFileExW(win32::wide(pattern), static_cast<FINDEX_INFO_LEVELS>(level), &data,
                         FindExSearchNameMatch, nullptr, additional_flags);
    if (search != INVALID_HANDLE_VALUE) copy_find_data(data, out);
    return win32::ours(search);
}

bool find_next_file(Handle search, FindData& out) {
    WIN32_FIND_DATAW data;
    if (!FindNextFileW(win32::native(search), &data)) return false;
    copy_find_data(data, out);
    return true;
}

bool find_close(Handle search) { return FindClose(win32::native(search)) != FALSE; }

}  // namespace kavo::os
