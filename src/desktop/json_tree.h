// A JSON value as written, for readers with exact rules: members keep their order and their
// duplicates, and integers stay apart from fractions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kavo::desktop {

struct JsonTree {
    enum class Kind { null, boolean, integer, unsigned_integer, fraction, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    int64_t integer = 0;
    uint64_t unsigned_integer = 0;
    std::string string;
    std::vector<JsonTree> items;
    std::vector<std::pair<std::string, JsonTree>> members;

    const char* kind_name() const;
};

// The one JSON value of `text` (only white space may follow it), or the parse error's text.
std::variant<JsonTree, std::string> parse_json_tree(std::string_view text);

}  // namespace kavo::desktop
