// The engine's fixed case fold: one lower-case unit for every UTF-16 unit, the same on every
// platform and independent of the process locale.
#pragma once

namespace kavo::os {

// A 65,536-entry table, built once on first use.
const char16_t* lower_case_table();

inline char16_t fold_unit(char16_t unit) { return lower_case_table()[unit]; }

}  // namespace kavo::os
