// The finder's last word on equality: the bytes themselves.
#pragma once

#include <string>

namespace kavo {

// True when both files open and hold the same bytes to their ends; false on any failure and
// when the scan is cancelled.
bool files_equal(const std::u16string& a, const std::u16string& b);

}  // namespace kavo
