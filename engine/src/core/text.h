// Conversions between the interface's UTF-8 and the engine's UTF-16, and the engine's case fold.
#pragma once

#include <string>
#include <string_view>

namespace kavo {

std::u16string utf8_to_wide(std::string_view utf8);
std::string wide_to_utf8(std::u16string_view wide);

// Lower-cases every UTF-16 unit through the engine's fixed fold table.
void to_lower_in_place(std::u16string& text);

// One upper-case letter A..Z; a null, empty or non-letter drive gives "C".
std::u16string normalize_drive_letter(const char* drive);

// The engine's white space, independent of the process locale.
bool is_white_space(char16_t unit);

}  // namespace kavo
