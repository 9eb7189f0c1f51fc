#include "json/written_form.h"

namespace kavo::written_form {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the valid UTF-8 sequence `rest` starts with, lead byte at or above 0x80; 0 for
// none (overlong forms, surrogates and code points past U+10FFFF included).
size_t utf8_sequence(std::string_view rest) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(rest[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (rest.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

// The writer's escapes: the short forms, then \u00xx in lower-case hex for other controls.
bool escape(Scan& s) {
    if (s.rest.empty()) return false;
    const char c = s.rest[0];
    if (c == '"' || c == '\\' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't') {
        s.rest.remove_prefix(1);
        return true;
    }
    if (!s.take("u00") || s.rest.size() < 2) return false;
    const char high = s.rest[0], low = s.rest[1];
    const bool low_hex = is_digit(low) || (low >= 'a' && low <= 'f');
    if ((high != '0' && high != '1') || !low_hex) return false;
    const int value = (high - '0') * 16 + (is_digit(low) ? low - '0' : low - 'a' + 10);
    if (value == 0x08 || value == 0x09 || value == 0x0A || value == 0x0C || value == 0x0D) {
        return false;
    }
    s.rest.remove_prefix(2);
    return true;
}

}  // namespace

bool text(Scan& s) {
    if (!s.take("\"")) return false;
    while (!s.rest.empty()) {
        const auto c = static_cast<unsigned char>(s.rest[0]);
        if (c == '"') {
            s.rest.remove_prefix(1);
            return true;
        }
        if (c == '\\') {
            s.rest.remove_prefix(1);
            if (!escape(s)) return false;
        } else if (c < 0x20) {
            return false;
        } else if (c < 0x80) {
            s.rest.remove_prefix(1);
        } else {
            const size_t length = utf8_sequence(s.rest);
            if (length == 0) return false;
            s.rest.remove_prefix(length);
        }
    }
    return false;
}

bool unsigned_integer(Scan& s, uint64_t max) {
    if (s.rest.empty() || !is_digit(s.rest[0])) return false;
    if (s.rest[0] == '0') {
        s.rest.remove_prefix(1);
        return s.rest.empty() || !is_digit(s.rest[0]);
    }
    uint64_t value = 0;
    while (!s.rest.empty() && is_digit(s.rest[0])) {
        const auto digit = static_cast<uint64_t>(s.rest[0] - '0');
        if (value > (max - digit) / 10) return false;
        value = value * 10 + digit;
        s.rest.remove_prefix(1);
    }
    return true;
}

bool signed_integer(Scan& s) {
    constexpr uint64_t most = std::numeric_limits<int64_t>::max();
    if (!s.take("-")) return unsigned_integer(s, most);
    // The writer never writes "-0".
    if (s.rest.starts_with('0')) return false;
    return unsigned_integer(s, most + 1);
}

}  // namespace kavo::written_form
