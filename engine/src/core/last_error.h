// The process-wide last error and the form of error texts that carry a Windows error code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavo {

void set_last_error(std::string_view text);
// A copy of the current text ("" when there is none).
std::string last_error_copy();
// The calling thread's own copy, valid until this thread asks again or ends.
const char* last_error_for_thread();

// message + " (" + windows_error_text(code) + ")"
std::string with_error_code(std::string_view message, uint32_t code);
// "0x%08lX" of the code, then a blank and the system's trimmed message text when it has one.
std::string windows_error_text(uint32_t code);
// The same form for a given system text, which loses its trailing CR, LF and blanks.
std::string format_error_text(uint32_t code, std::string system_text);

}  // namespace kavo
