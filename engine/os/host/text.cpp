// Text conversion (UTF-8, Windows-1252 as the ANSI code page) and ordinal comparison.
#include <algorithm>

#include "../case_fold.h"
#include "host.h"

namespace kavo::os {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F; the five unassigned bytes map to the C1 unit of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes units through `emit`; malformed input becomes one U+FFFD per maximal invalid subpart.
template <typename Emit>
void decode_utf8(const unsigned char* in, size_t length, Emit emit) {
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            emit(lead);
            ++i;
            continue;
        }
        int needed;
        uint32_t cp;
        unsigned char lo = 0x80, hi = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            cp = lead & 0x07;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            emit(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < needed; ++k, ++j) {
            if (j >= length || in[j] < lo || in[j] > hi) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (in[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        if (!ok) {
            emit(kReplacement);
            i = j;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            emit(static_cast<char16_t>(0xD800 + (cp >> 10)));
            emit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            emit(static_cast<char16_t>(cp));
        }
        i = j;
    }
}

template <typename Emit>
void encode_utf8(const char16_t* in, size_t length, Emit emit) {
    for (size_t i = 0; i < length; ++i) {
        uint32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            emit(static_cast<char>(cp));
        } else if (cp < 0x800) {
            emit(static_cast<char>(0xC0 | (cp >> 6)));
            emit(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            emit(static_cast<char>(0xE0 | (cp >> 12)));
            emit(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            emit(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            emit(static_cast<char>(0xF0 | (cp >> 18)));
            emit(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            emit(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            emit(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

char cp1252_from_unit(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == unit) return static_cast<char>(0x80 + k);
    return '?';
}

// Runs a conversion twice when needed: once to measure, once to write.
template <typename Unit, typename Convert>
int convert(Unit* out, int out_length, Convert run) {
    int count = 0;
    bool overflow = false;
    run([&](Unit unit) {
        if (out != nullptr) {
            if (count >= out_length) {
                overflow = true;
                return;
            }
            out[count] = unit;
        }
        ++count;
    });
    if (overflow) {
        set_last_error_code(error::insufficient_buffer);
        return 0;
    }
    return count;
}

}  // namespace

int multi_byte_to_wide_char(uint32_t code_page, uint32_t, const char* in, int in_length,
                            char16_t* out, int out_length) {
    if (in == nullptr || in_length <= 0) {
        set_last_error_code(error::invalid_parameter);
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    const auto length = static_cast<size_t>(in_length);
    if (code_page == code_page::utf8)
        return convert(out, out_length, [&](auto emit) { decode_utf8(bytes, length, emit); });
    if (code_page == code_page::acp)
        return convert(out, out_length, [&](auto emit) {
            for (size_t i = 0; i < length; ++i)
                emit(bytes[i] >= 0x80 && bytes[i] < 0xA0 ? kCp1252High[bytes[i] - 0x80]
                                                         : static_cast<char16_t>(bytes[i]));
        });
    set_last_error_code(error::invalid_parameter);
    return 0;
}

int wide_char_to_multi_byte(uint32_t code_page, uint32_t, const char16_t* in, int in_length,
                            char* out, int out_length) {
    if (in == nullptr || in_length <= 0) {
        set_last_error_code(error::invalid_parameter);
        return 0;
    }
    const auto length = static_cast<size_t>(in_length);
    if (code_page == code_page::utf8)
        return convert(out, out_length, [&](auto emit) { encode_utf8(in, length, emit); });
    if (code_page == code_page::acp)
        return convert(out, out_length, [&](auto emit) {
            for (size_t i = 0; i < length; ++i) emit(cp1252_from_unit(in[i]));
        });
    set_last_error_code(error::invalid_parameter);
    return 0;
}

int compare_string_ordinal(const char16_t* a, int a_length, const char16_t* b, int b_length,
                           bool ignore_case) {
    if (a == nullptr || b == nullptr || a_length < 0 || b_length < 0) {
        set_last_error_code(error::invalid_parameter);
        return 0;
    }
    const int common = std::min(a_length, b_length);
    const char16_t* fold = ignore_case ? lower_case_table() : nullptr;
    for (int i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;
        const char16_t x = fold != nullptr ? fold[a[i]] : a[i];
        const char16_t y = fold != nullptr ? fold[b[i]] : b[i];
        if (x != y) return x < y ? cstr::less_than : cstr::greater_than;
    }
    if (a_length == b_length) return cstr::equal;
    return a_length < b_length ? cstr::less_than : cstr::greater_than;
}

}  // namespace kavo::os
