// One duplicate scan as the interface runs it: readiness, one scan at a time, the limits, the
// cancel and the JSON answer. kavo_find_duplicates_json is this over the real files.
#pragma once

#include <cstdint>

#include "content_access.h"

namespace kavo {

// The heap JSON array of groups, or null with the last error set.
char* find_duplicates_json(uint64_t minSize, uint32_t maxGroups, uint32_t maxFilesPerGroup,
                           const ContentAccess& access);

}  // namespace kavo
