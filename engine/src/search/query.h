// The query language: operators, the name text and the extension argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "content_mode.h"

namespace kavo {

struct SearchQuery {
    std::u16string text;  // operators removed, white space collapsed, trimmed
    std::u16string textLower;
    // The extensions of every ext: operator: lower-cased, no leading dots, never empty, no
    // duplicates. Only membership matters.
    std::vector<std::u16string> extensions;
    std::u16string contentText;  // value of the last content operator, trimmed
    std::u16string contentLower;
    ContentMode contentMode = ContentMode::None;
    bool hasContent = false;
};

SearchQuery parse_query(std::u16string_view query);

// Takes the operator at `position`, if one stands there with a non-empty value, into `out`.
bool parse_query_token(std::u16string_view query, std::u16string_view lowered, size_t position,
                       SearchQuery& out, size_t& next);
// The value after an operator: quoted, or up to the next white space; trimmed.
bool read_token_value(std::u16string_view query, size_t start, std::u16string& value, size_t& next);
void split_extension_list(std::u16string_view value, std::vector<std::u16string>& extensions);
std::u16string normalize_extension(std::u16string_view extension);
// The extension argument: lower-cased, leading dots removed, not trimmed.
std::u16string normalize_extension_filter(const char* extension);
std::u16string normalize_whitespace(std::u16string_view text);
std::u16string trim_whitespace(std::u16string_view text);

// "folder", "folders", "dir" or "directory", compared with an already lower-cased text.
bool is_folder_word(std::u16string_view lowered);

}  // namespace kavo
