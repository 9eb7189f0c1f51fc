#include "query.h"

#include <algorithm>

#include "../core/text.h"

namespace kavo {
namespace {

struct Operator {
    std::u16string_view name;
    ContentMode mode;  // None for ext:
};

// Tried in this order at each position, so the longer content operators win over "content:".
constexpr Operator kOperators[] = {
    {u"utf16becontent:", ContentMode::Utf16Be}, {u"utf16content:", ContentMode::Utf16Le},
    {u"utf8content:", ContentMode::Utf8},       {u"ansicontent:", ContentMode::Ansi},
    {u"content:", ContentMode::Detect},         {u"ext:", ContentMode::None},
};

std::u16string lowered(std::u16string_view text) {
    std::u16string out(text);
    to_lower_in_place(out);
    return out;
}

void strip_leading_dots(std::u16string& text) {
    const size_t first = text.find_first_not_of(u'.');
    text.erase(0, first == std::u16string::npos ? text.size() : first);
}

}  // namespace

bool is_folder_word(std::u16string_view lowered) {
    return std::find(std::begin(kFolderWords), std::end(kFolderWords), lowered) !=
           std::end(kFolderWords);
}

std::u16string trim_whitespace(std::u16string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && is_white_space(text[begin])) ++begin;
    while (end > begin && is_white_space(text[end - 1])) --end;
    return std::u16string(text.substr(begin, end - begin));
}

std::u16string normalize_whitespace(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    bool in_space = false;
    for (const char16_t unit : text) {
        if (is_white_space(unit)) {
            in_space = true;
            continue;
        }
        if (in_space && !out.empty()) out += u' ';
        in_space = false;
        out += unit;
    }
    return out;
}

std::u16string normalize_extension(std::u16string_view extension) {
    std::u16string out = trim_whitespace(extension);
    to_lower_in_place(out);
    strip_leading_dots(out);
    return out;
}

std::u16string normalize_extension_filter(const char* extension) {
    std::u16string out = utf8_to_wide(extension == nullptr ? "" : extension);
    to_lower_in_place(out);
    strip_leading_dots(out);
    return out;
}

void split_extension_list(std::u16string_view value, SearchQuery& out) {
    // Room for every piece at once; growing geometrically keeps many ext: operators linear.
    const size_t wanted = out.extensions.size() + std::count(value.begin(), value.end(), u';') + 1;
    if (wanted > out.extensions.capacity()) {
        const size_t room = std::max(wanted, 2 * out.extensions.capacity());
        out.extensions.reserve(room);
        out.extensionSet.reserve(room);
    }
    size_t start = 0;
    while (true) {
        const size_t end = std::min(value.find(u';', start), value.size());
        std::u16string piece = normalize_extension(value.substr(start, end - start));
        if (!piece.empty() && out.extensionSet.insert(piece).second)
            out.extensions.push_back(std::move(piece));
        if (end == value.size()) return;
        start = end + 1;
    }
}

bool read_token_value(std::u16string_view query, size_t start, std::u16string& value,
                      size_t& next) {
    size_t i = start;
    while (i < query.size() && is_white_space(query[i])) ++i;
    if (i == query.size()) return false;
    if (query[i] == u'"') {
        const size_t close = query.find(u'"', i + 1);
        const size_t end = close == std::u16string_view::npos ? query.size() : close;
        value = trim_whitespace(query.substr(i + 1, end - i - 1));
        next = close == std::u16string_view::npos ? query.size() : close + 1;
    } else {
        size_t end = i;
        while (end < query.size() && !is_white_space(query[end])) ++end;
        value = trim_whitespace(query.substr(i, end - i));
        next = end;
    }
    return !value.empty();
}

bool parse_query_token(std::u16string_view query, std::u16string_view lowered, size_t position,
                       SearchQuery& out, size_t& next) {
    if (position != 0 && !is_white_space(query[position - 1])) return false;
    const std::u16string_view rest = lowered.substr(position);
    for (const Operator& op : kOperators) {
        if (!rest.starts_with(op.name)) continue;
        std::u16string value;
        // The first operator that applies decides: without a value nothing is taken here.
        if (!read_token_value(query, position + op.name.size(), value, next)) return false;
        if (op.mode == ContentMode::None) {
            split_extension_list(value, out);
        } else {
            out.contentText = std::move(value);
            out.contentLower = out.contentText;
            to_lower_in_place(out.contentLower);
            out.contentMode = op.mode;
            out.hasContent = !out.contentLower.empty();
        }
        return true;
    }
    return false;
}

SearchQuery parse_query(std::u16string_view query) {
    SearchQuery out;
    const std::u16string lower = lowered(query);
    std::u16string rest;
    rest.reserve(query.size());
    size_t i = 0;
    while (i < query.size()) {
        size_t next = i;
        if (parse_query_token(query, lower, i, out, next)) {
            i = next;
        } else {
            rest += query[i];
            ++i;
        }
    }
    out.text = normalize_whitespace(rest);
    out.textLower = lowered(out.text);
    return out;
}

}  // namespace kavo
