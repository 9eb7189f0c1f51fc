#include <malloc.h>

#include "../os.h"

namespace kavo::os {

void release_free_memory() { _heapmin(); }

}  // namespace kavo::os
