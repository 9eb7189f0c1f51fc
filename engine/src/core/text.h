// Conversions between the interface's UTF-8 and the engine's UTF-16 (declared in the public
// kavo_text.h), and the engine's case fold.
#pragma once

#include <string>
#include <string_view>

#include "kavo_text.h"

namespace kavo {

// Lower-cases every UTF-16 unit through the engine's fixed fold table.
void to_lower_in_place(std::u16string& text);

// One upper-case letter A..Z; a null, empty or non-letter drive gives "C".
std::u16string normalize_drive_letter(const char* drive);

}  // namespace kavo
