// Host calls whose implementation comes with the scanners and drives.
#include "host.h"

namespace kavo::os {
Handle create_file(const std::u16string&, uint32_t, uint32_t, uint32_t, uint32_t) {
    set_last_error_code(error::not_supported);
    return invalid_handle();
}
bool get_file_information_by_handle(Handle, FileInformation&) { return host::fail(error::not_supported); }
uint32_t get_file_attributes(const std::u16string&) {
    set_last_error_code(error::not_supported);
    return attr::invalid;
}
bool get_file_attributes_ex(const std::u16string&, FileAttributeData&) { return host::fail(error::not_supported); }
bool read_file(Handle, void*, uint32_t, uint32_t*) { return host::fail(error::not_supported); }
bool set_file_pointer_ex(Handle, int64_t, int64_t*, uint32_t) { return host::fail(error::not_supported); }
Handle find_first_file_ex(const std::u16string&, FindInfoLevel, FindData&, uint32_t) {
    set_last_error_code(error::not_supported);
    return invalid_handle();
}
bool find_next_file(Handle, FindData&) { return host::fail(error::not_supported); }
bool find_close(Handle) { return host::fail(error::not_supported); }
bool device_io_control(Handle, uint32_t, const void*, uint32_t, void*, uint32_t, uint32_t*) {
    return host::fail(error::not_supported);
}
uint32_t get_logical_drive_strings(uint32_t, char16_t*) { return 0; }
uint32_t get_drive_type(const std::u16string&) { return drive_type::unknown; }
bool get_volume_information(const std::u16string&, char16_t*, uint32_t) { return host::fail(error::not_supported); }
int sh_file_operation(ShFileOperation&) { return static_cast<int>(error::not_supported); }
}  // namespace kavo::os
