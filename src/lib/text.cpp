#include "text.h"

#include <system_error>

#include "src/core/text.h"

namespace kavo::commands {

namespace {

// Whether every sequence is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF), so that the usual case needs no conversion.
bool is_valid_utf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + length > n) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

std::string valid_utf8(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    // The engine's converters replace malformed input with U+FFFD on the way to UTF-16.
    return wide_to_utf8(utf8_to_wide(bytes));
}

std::string trim_white_space(std::string_view utf8) {
    const std::u16string wide = utf8_to_wide(utf8);
    size_t begin = 0, end = wide.size();
    while (begin < end && is_white_space(wide[begin])) ++begin;
    while (end > begin && is_white_space(wide[end - 1])) --end;
    return wide_to_utf8(std::u16string_view(wide).substr(begin, end - begin));
}

std::string errno_text(int err) { return std::system_category().message(err); }

}  // namespace kavo::commands
