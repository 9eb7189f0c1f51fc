// Host calls whose implementation comes with the scanners and drives.
#include "host.h"

namespace kavo::os {
int sh_file_operation(ShFileOperation&) { return static_cast<int>(error::not_supported); }
}  // namespace kavo::os
