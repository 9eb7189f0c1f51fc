// Thread-local last error, errno mapping and host message texts.
#include <cerrno>
#include <cstring>

#include "host.h"

namespace kavo::os {
namespace {

thread_local uint32_t t_last_error = 0;

struct ErrnoCode {
    int err;
    uint32_t code;
};

// First match wins in both directions, so the most typical errno of a code comes first.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, error::file_not_found},
    {ENOTDIR, error::path_not_found},
    {EACCES, error::access_denied},
    {EPERM, error::access_denied},
    {EBADF, error::invalid_handle},
    {ENOMEM, error::not_enough_memory},
    {EMFILE, 4},          // too many open files
    {EEXIST, 80},         // file exists
    {ENOSPC, 112},        // disk full
    {ENAMETOOLONG, 206},  // file name too long
    {ENOTEMPTY, 145},     // folder not empty
    {EBUSY, 32},          // sharing violation
    {EXDEV, 17},          // not same device
    {EROFS, 19},          // write protected
    {EIO, 1117},          // I/O device error
    {EISDIR, error::access_denied},
    {ELOOP, 1921},  // cannot be resolved
    {EINVAL, error::invalid_parameter},
    {ENOTSUP, error::not_supported},
    {ENOSYS, error::not_supported},
    {EAGAIN, 170},  // busy
};

}  // namespace

uint32_t get_last_error() { return t_last_error; }
void set_last_error_code(uint32_t code) { t_last_error = code; }

std::string format_message(uint32_t code) {
    if (code == 0) return strerror(0);
    for (const ErrnoCode& entry : kErrnoCodes)
        if (entry.code == code) return strerror(entry.err);
    return {};
}

bool close_handle(Handle handle) {
    if (handle == nullptr || handle == invalid_handle()) return host::fail(error::invalid_handle);
    delete handle;
    return true;
}

Handle invalid_handle() { return reinterpret_cast<Handle>(~static_cast<uintptr_t>(0)); }

}  // namespace kavo::os

namespace kavo::os::host {

uint32_t error_from_errno(int err) {
    for (const ErrnoCode& entry : kErrnoCodes)
        if (entry.err == err) return entry.code;
    return 31;  // a device attached to the system is not functioning: the generic failure
}

bool fail_errno() { return fail(error_from_errno(errno)); }

bool fail(uint32_t code) {
    set_last_error_code(code);
    return false;
}

}  // namespace kavo::os::host
