#include "json_tree.h"

#include <nlohmann/json.hpp>

namespace kavo::desktop {
namespace {

// Builds a JsonTree from nlohmann's SAX events, which keep what its DOM would lose.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    JsonTree root;
    std::string error;

    bool null() override { return put(JsonTree{}); }
    bool boolean(bool value) override {
        JsonTree v{JsonTree::Kind::boolean};
        v.boolean = value;
        return put(std::move(v));
    }
    bool number_integer(number_integer_t value) override {
        JsonTree v{JsonTree::Kind::integer};
        v.integer = value;
        return put(std::move(v));
    }
    bool number_unsigned(number_unsigned_t value) override {
        JsonTree v{JsonTree::Kind::unsigned_integer};
        v.unsigned_integer = value;
        return put(std::move(v));
    }
    bool number_float(number_float_t, const string_t&) override {
        return put(JsonTree{JsonTree::Kind::fraction});
    }
    bool string(string_t& value) override {
        JsonTree v{JsonTree::Kind::string};
        v.string = std::move(value);
        return put(std::move(v));
    }
    bool binary(binary_t&) override { return put(JsonTree{}); }
    bool start_object(std::size_t) override {
        put(JsonTree{JsonTree::Kind::object});
        open_.push_back(current_);
        return true;
    }
    bool key(string_t& value) override {
        open_.back()->members.emplace_back(std::move(value), JsonTree{});
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        put(JsonTree{JsonTree::Kind::array});
        open_.push_back(current_);
        return true;
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error = ex.what();
        return false;
    }

private:
    // Places a value where the parser is: the root, the next array item or the last key's value.
    bool put(JsonTree&& value) {
        if (open_.empty()) {
            root = std::move(value);
            current_ = &root;
        } else if (JsonTree* parent = open_.back(); parent->kind == JsonTree::Kind::array) {
            parent->items.push_back(std::move(value));
            current_ = &parent->items.back();
        } else {
            parent->members.back().second = std::move(value);
            current_ = &parent->members.back().second;
        }
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    // Containers still open; pointers stay valid because only the innermost one grows.
    std::vector<JsonTree*> open_;
    JsonTree* current_ = nullptr;
};

}  // namespace

const char* JsonTree::kind_name() const {
    switch (kind) {
        case Kind::null: return "null";
        case Kind::boolean: return "a boolean";
        case Kind::integer:
        case Kind::unsigned_integer: return "an integer";
        case Kind::fraction: return "a number with a fraction";
        case Kind::string: return "a string";
        case Kind::array: return "an array";
        case Kind::object: return "an object";
    }
    return "a value";
}

std::variant<JsonTree, std::string> parse_json_tree(std::string_view text) {
    TreeBuilder builder;
    const bool ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json,
                                              /*strict=*/true);
    if (!ok) return builder.error.empty() ? std::string("invalid JSON") : builder.error;
    return std::move(builder.root);
}

}  // namespace kavo::desktop
