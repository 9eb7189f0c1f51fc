/*
 * Every unit maps to itself, then each range sets first, first+stride, and so on through last to
 * unit plus delta, with a later range overriding an earlier one.
 */
#include "case_fold.h"

#include <array>

namespace kavo::os {
namespace {

struct FoldRange {
    unsigned first, last;
    int delta;
    unsigned stride;
};

constexpr FoldRange kRanges[] = {
#include "fold_ranges.inc"
};

std::array<char16_t, 0x10000> build_table() {
    std::array<char16_t, 0x10000> table{};
    for (unsigned unit = 0; unit < table.size(); ++unit) table[unit] = static_cast<char16_t>(unit);
    for (const FoldRange& range : kRanges)
        for (unsigned unit = range.first; unit <= range.last; unit += range.stride)
            table[unit] = static_cast<char16_t>(static_cast<int>(unit) + range.delta);
    return table;
}

}  // namespace

const char16_t* lower_case_table() {
    // Built on the first call; C++ makes concurrent first callers wait for that one build.
    static const std::array<char16_t, 0x10000> table = build_table();
    return table.data();
}

}  // namespace kavo::os
