#include "text.h"

#include "../../os/case_fold.h"
#include "../../os/os.h"

namespace kavo {

std::u16string utf8_to_wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int in_length = static_cast<int>(utf8.size());
    const int needed =
        os::multi_byte_to_wide_char(os::code_page::utf8, 0, utf8.data(), in_length, nullptr, 0);
    if (needed <= 0) return {};
    std::u16string wide(static_cast<size_t>(needed), u'\0');
    const int written = os::multi_byte_to_wide_char(os::code_page::utf8, 0, utf8.data(), in_length,
                                                    wide.data(), needed);
    wide.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return wide;
}

std::string wide_to_utf8(std::u16string_view wide) {
    if (wide.empty()) return {};
    const int in_length = static_cast<int>(wide.size());
    const int needed =
        os::wide_char_to_multi_byte(os::code_page::utf8, 0, wide.data(), in_length, nullptr, 0);
    if (needed <= 0) return {};
    std::string utf8(static_cast<size_t>(needed), '\0');
    const int written = os::wide_char_to_multi_byte(os::code_page::utf8, 0, wide.data(), in_length,
                                                    utf8.data(), needed);
    utf8.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return utf8;
}

void to_lower_in_place(std::u16string& text) {
    const char16_t* table = os::lower_case_table();
    for (char16_t& unit : text) unit = table[unit];
}

std::u16string normalize_drive_letter(const char* drive) {
    if (drive == nullptr) return u"C";
    const std::u16string wide = utf8_to_wide(drive);
    if (wide.empty()) return u"C";
    char16_t first = wide[0];
    // The only units outside a..z whose upper case is a letter A..Z.
    if (first == u'\u0131') first = u'I';
    if (first == u'\u017F') first = u'S';
    if (first >= u'a' && first <= u'z') first = static_cast<char16_t>(first - u'a' + u'A');
    if (first >= u'A' && first <= u'Z') return std::u16string(1, first);
    return u"C";
}

bool is_white_space(char16_t unit) {
    switch (unit) {
        case u' ':
        case u'\t':
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case u'\u0085':
        case u'\u00A0':
        case u'\u1680':
        case u'\u2028':
        case u'\u2029':
        case u'\u202F':
        case u'\u205F':
        case u'\u3000': return true;
        default: return unit >= u'\u2000' && unit <= u'\u200A';
    }
}

}  // namespace kavo
