#include "json/parser.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "base/json_escape.h"
#include "base/text.h"

namespace kavo {

namespace {

using nlohmann::json;

// Deep enough for every record and argument object; bounded so that hostile nesting cannot
// exhaust the stack when a value tree is destroyed.
constexpr size_t kMaxDepth = 128;

// An input iterator that tells how many bytes the lexer has taken.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, const char* base, size_t* consumed)
        : at_(at), base_(base), consumed_(consumed) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        *consumed_ = static_cast<size_t>(at_ - base_);
        return *this;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_;
    const char* base_;
    size_t* consumed_;
};

class TreeBuilder final : public nlohmann::json_sax<json> {
public:
    TreeBuilder(JsonValue& root, const size_t& consumed) : root_(root), consumed_(consumed) {}

    // The first fault: description and byte offset.
    std::string fault;
    size_t fault_offset = 0;

    bool null() override { return add(JsonValue{}); }
    bool boolean(bool val) override {
        JsonValue v;
        v.kind = JsonValue::Kind::boolean;
        v.boolean = val;
        return add(std::move(v));
    }
    bool number_integer(number_integer_t val) override {
        JsonValue v = number(JsonValue::Number::negative_integer, static_cast<double>(val));
        v.signed_value = val;
        if (val >= 0) {  // "-0"
            v.number = JsonValue::Number::unsigned_integer;
            v.unsigned_value = static_cast<uint64_t>(val);
        }
        v.text = std::to_string(val);
        return add(std::move(v));
    }
    bool number_unsigned(number_unsigned_t val) override {
        JsonValue v = number(JsonValue::Number::unsigned_integer, static_cast<double>(val));
        v.unsigned_value = val;
        v.text = std::to_string(val);
        return add(std::move(v));
    }
    bool number_float(number_float_t val, const string_t& written) override {
        JsonValue v = number(JsonValue::Number::other, val);
        v.integer_literal = written.find_first_of(".eE") == std::string::npos;
        v.text = written;
        return add(std::move(v));
    }
    bool string(string_t& val) override {
        JsonValue v;
        v.kind = JsonValue::Kind::string;
        v.text = std::move(val);
        return add(std::move(v));
    }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) override {
        JsonValue v;
        v.kind = JsonValue::Kind::object;
        return open(std::move(v));
    }
    bool key(string_t& val) override {
        if (!keys_.back().insert(val).second) return fail("duplicate key `" + val + "`");
        pending_key_ = std::move(val);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        JsonValue v;
        v.kind = JsonValue::Kind::array;
        return open(std::move(v));
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        std::string_view what = ex.what();
        if (what.find("; expected end of input") != std::string_view::npos) {
            fault = "trailing characters";
        } else {
            // "[json.exception.parse_error.101] parse error at line 1, column 2: <reason>"
            const size_t column = what.find("column ");
            const size_t colon = what.find(": ", column == what.npos ? 0 : column);
            fault = std::string(colon == what.npos ? what : what.substr(colon + 2));
        }
        fault_offset = position;
        return false;
    }

private:
    static JsonValue number(JsonValue::Number form, double value) {
        JsonValue v;
        v.kind = JsonValue::Kind::number;
        v.number = form;
        v.integer_literal = form != JsonValue::Number::other;
        v.float_value = value;
        return v;
    }

    bool fail(std::string description) {
        fault = std::move(description);
        fault_offset = consumed_;
        return false;
    }

    // Places a finished value in its container (or as the root) and answers where it lives.
    JsonValue* place(JsonValue&& v) {
        v.offset = consumed_;
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        JsonValue& parent = *stack_.back();
        if (parent.kind == JsonValue::Kind::array) {
            parent.items.push_back(std::move(v));
            return &parent.items.back();
        }
        parent.members.emplace_back(std::move(pending_key_), std::move(v));
        return &parent.members.back().second;
    }

    bool add(JsonValue&& v) {
        place(std::move(v));
        return true;
    }

    bool open(JsonValue&& v) {
        if (stack_.size() >= kMaxDepth) return fail("nesting too deep");
        JsonValue::Kind kind = v.kind;
        stack_.push_back(place(std::move(v)));
        if (kind == JsonValue::Kind::object) keys_.emplace_back();
        return true;
    }

    bool close() {
        JsonValue* done = stack_.back();
        done->offset = consumed_;
        if (done->kind == JsonValue::Kind::object) keys_.pop_back();
        stack_.pop_back();
        return true;
    }

    JsonValue& root_;
    const size_t& consumed_;
    std::vector<JsonValue*> stack_;
    std::vector<std::unordered_set<std::string>> keys_;
    std::string pending_key_;
};

}  // namespace

std::string JsonValue::describe() const {
    switch (kind) {
        case Kind::null: return "null";
        case Kind::boolean: return boolean ? "boolean `true`" : "boolean `false`";
        case Kind::number:
            return (number == Number::other && !integer_literal ? "number `" : "integer `") + text +
                   "`";
        case Kind::string: return "string " + json_string(text);
        case Kind::array: return "array";
        case Kind::object: return "object";
    }
    return "value";
}

Result<JsonDocument> JsonDocument::parse(std::string_view bytes) {
    JsonDocument doc;
    doc.text_ = valid_utf8(bytes);
    const std::string& text = doc.text_;
    if (text.starts_with("\xEF\xBB\xBF")) {
        // The DOM would skip a byte-order mark; it is not JSON.
        return Failure{doc.fault_at("expected a value, found a byte-order mark", 1)};
    }
    size_t consumed = 0;
    TreeBuilder builder(doc.root_, consumed);
    const char* begin = text.data();
    const bool ok = json::sax_parse(CountingIterator(begin, begin, &consumed),
                                    CountingIterator(begin + text.size(), begin, &consumed),
                                    &builder, json::input_format_t::json, true);
    if (!ok) return Failure{doc.fault_at(builder.fault, builder.fault_offset)};
    return doc;
}

std::string JsonDocument::fault(std::string_view description, const JsonValue& at) const {
    return fault_at(description, at.offset);
}

std::string JsonDocument::fault_at(std::string_view description, size_t offset) const {
    offset = std::min(offset, text_.size());
    const std::string_view before(text_.data(), offset);
    const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    const size_t line_start = before.rfind('\n');
    const size_t column = line_start == std::string_view::npos ? offset : offset - line_start - 1;
    return std::string(description) + " at line " + std::to_string(line) + " column " +
           std::to_string(column);
}

}  // namespace kavo
