#include "base/text.h"

#include <system_error>

namespace kavo {

std::string valid_utf8(std::string_view bytes) {
    // The engine's converters replace malformed input with U+FFFD on the way to UTF-16.
    return wide_to_utf8(utf8_to_wide(bytes));
}

bool is_valid_utf8(std::string_view bytes) { return valid_utf8(bytes) == bytes; }

std::string trim_white_space(std::string_view utf8) {
    const std::u16string wide = utf8_to_wide(utf8);
    size_t begin = 0, end = wide.size();
    while (begin < end && is_white_space(wide[begin])) ++begin;
    while (end > begin && is_white_space(wide[end - 1])) --end;
    return wide_to_utf8(std::u16string_view(wide).substr(begin, end - begin));
}

std::string errno_text(int err) { return std::system_category().message(err); }

}  // namespace kavo
