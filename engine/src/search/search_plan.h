// One search as the scan runs it: the parsed query, the tests, the filters, the limit and the
// order, all settled before the index is touched.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "cheap_tests.h"
#include "folded_needle.h"
#include "query.h"

namespace kavo {

struct SearchArguments {
    std::string_view query;           // UTF-8
    const char* extension = nullptr;  // UTF-8, may be null
    uint64_t minSize = 0;
    uint64_t maxSize = std::numeric_limits<uint64_t>::max();
    int64_t minCreatedUnix = std::numeric_limits<int64_t>::min();
    int64_t maxCreatedUnix = std::numeric_limits<int64_t>::max();
    uint32_t limit = 0;
};

struct SearchPlan {
    SearchQuery query;
    CheapTests cheap;
    FoldedNeedle content;  // the query's contentLower
    bool sizeFilter = false;
    bool dateFilter = false;
    uint64_t minSize = 0, maxSize = 0;
    int64_t minCreatedUnix = 0, maxCreatedUnix = 0;
    uint32_t limit = 0;
    bool balanced = false;  // round-robin over drives instead of index order
    uint64_t generation = 0;

    bool filters() const { return sizeFilter || dateFilter; }
};

// `all_drives` is index_include_all_drives as read once for this search.
SearchPlan make_search_plan(const SearchArguments& arguments, bool all_drives, uint64_t generation);

}  // namespace kavo
