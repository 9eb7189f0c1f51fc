// Text conversion and ordinal comparison by the system's own converters.
#include "win32.h"

namespace kavo::os {

static_assert(code_page::acp == CP_ACP && code_page::utf8 == CP_UTF8);
static_assert(cstr::less_than == CSTR_LESS_THAN && cstr::equal == CSTR_EQUAL &&
              cstr::greater_than == CSTR_GREATER_THAN);

int multi_byte_to_wide_char(uint32_t code_page, uint32_t flags, const char* in, int in_length,
                            char16_t* out, int out_length) {
    return MultiByteToWideChar(code_page, flags, in, in_length, win32::wide(out), out_length);
}

int wide_char_to_multi_byte(uint32_t code_page, uint32_t flags, const char16_t* in, int in_length,
                            char* out, int out_length) {
    return WideCharToMultiByte(code_page, flags, win32::wide(in), in_length, out, out_length,
                               nullptr, nullptr);
}

int compare_string_ordinal(const char16_t* a, int a_length, const char16_t* b, int b_length,
                           bool ignore_case) {
    return CompareStringOrdinal(win32::wide(a), a_length, win32::wide(b), b_length,
                                ignore_case ? TRUE : FALSE);
}

}  // namespace kavo::os
