// Text conversion (UTF-8, Windows-1252 as the ANSI code page) and ordinal comparison.
#include <algorithm>

#include "../case_fold.h"
#include "host.h"
#include "utf8.h"

namespace kavo::os {
namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned bytes map to the C1 unit of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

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
        return convert(out, out_length, [&](auto emit) {
            host::utf8::decode(
                bytes, length,
                [&](uint32_t cp, const unsigned char*, size_t) { host::utf8::put_utf16(cp, emit); },
                [&](const unsigned char*, size_t) { emit(host::utf8::kReplacement); });
        });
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
        return convert(out, out_length, [&](auto emit) {
            host::utf8::code_points(in, length,
                                    [&](uint32_t cp) { host::utf8::put_utf8(cp, emit); });
        });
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
