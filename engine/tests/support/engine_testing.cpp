#include "engine_testing.h"

#include "../../src/core/last_error.h"

namespace kavo::test {

void set_engine_last_error(std::string_view text) { set_last_error(text); }

}  // namespace kavo::test
