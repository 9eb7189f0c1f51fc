// What the tests of the layers above the engine may do to it besides calling its interface.
#pragma once

#include <string_view>

namespace kavo::test {

// Sets the process-wide last error that kavo_last_error() reports.
void set_engine_last_error(std::string_view text);

}  // namespace kavo::test
