// The query language: operators, the name text and the extension argument.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "content_mode.h"

namespace kavo {

struct SearchQuery {
    std::u16string text;  // operators removed, white space collapsed, trimmed
    std::u16string textLower;
    // The extensions of every ext: operator: lower-cased, no leading dots, never empty, no
    // duplicates, in the order first seen. Only membership matters, which extensionSet answers.
    std::vector<std::u16string> extensions;
    std::unordered_set<std::u16string> extensionSet;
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
// Adds the value's extensions to out.extensions and out.extensionSet.
void split_extension_list(std::u16string_view value, SearchQuery& out);
std::u16string normalize_extension(std::u16string_view extension);
// The extension argument: lower-cased, leading dots removed, not trimmed.
std::u16string normalize_extension_filter(const char* extension);
std::u16string normalize_whitespace(std::u16string_view text);
std::u16string trim_whitespace(std::u16string_view text);

// The words that stand for folders in the extension argument and in ext: lists.
inline constexpr std::u16string_view kFolderWords[] = {u"folder", u"folders", u"dir", u"directory"};

// One of kFolderWords, compared with an already lower-cased text.
bool is_folder_word(std::u16string_view lowered);

}  // namespace kavo
