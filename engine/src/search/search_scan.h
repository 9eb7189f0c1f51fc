// The scan of index_records for one search, in plain or balanced order.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "search_plan.h"
#include "search_results.h"

namespace kavo {

// Takes index_lock shared for the scan. nullopt when the search was superseded.
std::optional<std::vector<SearchHit>> run_search(const SearchPlan& plan);

// The drive bucket of a path in the balanced order: its drive letter upper-cased, '#' for a
// network path, '?' for anything else.
char16_t bucket_key(std::u16string_view path);

}  // namespace kavo
