#include "search_plan.h"

#include "../core/text.h"

namespace kavo {

namespace {

uint32_t effective_limit(uint32_t limit) {
    if (limit == 0) return 200;
    return limit > 5000 ? 5000 : limit;
}

}  // namespace

SearchPlan make_search_plan(const SearchArguments& arguments, bool all_drives,
                            uint64_t generation) {
    SearchPlan plan;
    plan.generation = generation;
    plan.limit = effective_limit(arguments.limit);
    plan.query = parse_query(utf8_to_wide(arguments.query));

    plan.cheap.name = FoldedNeedle(plan.query.textLower);
    // The set moves to the tests; the query keeps the extensions' list.
    plan.cheap.extensions = std::move(plan.query.extensionSet);
    plan.cheap.extensionFilter = normalize_extension_filter(arguments.extension);
    plan.cheap.folderOnly = is_folder_word(plan.cheap.extensionFilter);
    if (plan.query.hasContent) plan.content = FoldedNeedle(plan.query.contentLower);

    plan.minSize = arguments.minSize;
    plan.maxSize = arguments.maxSize;
    plan.minCreatedUnix = arguments.minCreatedUnix;
    plan.maxCreatedUnix = arguments.maxCreatedUnix;
    plan.sizeFilter =
        arguments.minSize != 0 || arguments.maxSize != std::numeric_limits<uint64_t>::max();
    plan.dateFilter = arguments.minCreatedUnix != std::numeric_limits<int64_t>::min() ||
                      arguments.maxCreatedUnix != std::numeric_limits<int64_t>::max();

    // Only a search that nothing narrows but the argument or the filters is spread over drives;
    // an ext: operator does not count.
    plan.balanced = all_drives && plan.limit >= 2 && plan.query.textLower.empty() &&
                    !plan.query.hasContent &&
                    (!plan.cheap.extensionFilter.empty() || plan.filters());
    return plan;
}

}  // namespace kavo
