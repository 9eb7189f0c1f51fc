// Whether a JSON text is already exactly what write_json writes for some value of T: compact,
// each record with all of its keys in declared order, texts in valid UTF-8 escaped as the writer
// escapes them, integers written plainly and within their type's range. Reading such a text
// and writing it again gives back the same bytes, so it can be handed on as it is.
//
// One pass over the text and nothing built, for the large answers the engine writes in this
// form. Texts, booleans, integers, lists and records only; any other text is simply not in it.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/record_reader.h"

namespace kavo {

namespace written_form {

struct Scan {
    std::string_view rest;

    bool take(std::string_view literal) {
        if (!rest.starts_with(literal)) return false;
        rest.remove_prefix(literal.size());
        return true;
    }
};

bool text(Scan& s);
bool unsigned_integer(Scan& s, uint64_t max);
bool signed_integer(Scan& s);

template <typename T>
struct Form;

template <>
struct Form<std::string> {
    static bool scan(Scan& s) { return text(s); }
};
template <>
struct Form<bool> {
    static bool scan(Scan& s) { return s.take("true") || s.take("false"); }
};
template <>
struct Form<uint32_t> {
    static bool scan(Scan& s) { return unsigned_integer(s, std::numeric_limits<uint32_t>::max()); }
};
template <>
struct Form<uint64_t> {
    static bool scan(Scan& s) { return unsigned_integer(s, std::numeric_limits<uint64_t>::max()); }
};
template <>
struct Form<int64_t> {
    static bool scan(Scan& s) { return signed_integer(s); }
};

template <typename T>
struct Form<std::vector<T>> {
    static bool scan(Scan& s) {
        if (!s.take("[")) return false;
        if (s.take("]")) return true;
        do {
            if (!Form<T>::scan(s)) return false;
        } while (s.take(","));
        return s.take("]");
    }
};

template <Record R>
struct Form<R> {
    static bool scan(Scan& s) {
        bool ok = s.take("{");
        for_each_field<R>([&](size_t i, const auto& field) {
            using Member = std::remove_cvref_t<decltype(std::declval<R&>().*(field.member))>;
            ok = ok && (i == 0 || s.take(",")) && s.take("\"") && s.take(field.key) &&
                 s.take("\":") && Form<Member>::scan(s);
        });
        return ok && s.take("}");
    }
};

}  // namespace written_form

template <typename T>
bool is_written_form(std::string_view json) {
    written_form::Scan s{json};
    return written_form::Form<T>::scan(s) && s.rest.empty();
}

}  // namespace kavo
