// What the Linux implementation of the operating-system surface shares between its files.
#pragma once

#include "../os.h"

namespace kavo::os {

// Every host handle derives from this; close_handle deletes it.
struct HandleObject {
    virtual ~HandleObject() = default;
};

}  // namespace kavo::os

namespace kavo::os::host {

// The Windows error code of the same meaning as a POSIX errno value.
uint32_t error_from_errno(int err);
// Sets the thread's last error from errno and answers false, for `return fail_errno();`.
bool fail_errno();
bool fail(uint32_t code);

}  // namespace kavo::os::host
