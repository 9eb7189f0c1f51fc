#include <malloc.h>

#include "../os.h"

namespace kavo::os {

void release_free_memory() { ::malloc_trim(0); }

}  // namespace kavo::os
