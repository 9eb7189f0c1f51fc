// Results of framework operations: a value, or the display text of what went wrong. The same
// type as the command layer's, so answers pass between the two unchanged.
#pragma once

#include "lib/result.h"

namespace kavo::framework {

using commands::Result;
using Error = commands::Failure;
using Status = Result<void>;

}  // namespace kavo::framework
