#include "search_results.h"

#include "../core/json.h"

namespace kavo {

std::string write_search_results_json(const std::vector<SearchHit>& hits) {
    std::string out;
    out.reserve(2 + hits.size() * 176);
    out += '[';
    for (size_t i = 0; i < hits.size(); ++i) {
        const SearchHit& hit = hits[i];
        if (i != 0) out += ',';
        out += '{';
        json_append_key(out, "name");
        json_append_string(out, hit.name);
        out += ',';
        json_append_key(out, "path");
        json_append_string(out, hit.path);
        out += ',';
        json_append_key(out, "extension");
        json_append_string(out, hit.extension);
        out += ',';
        json_append_key(out, "size");
        json_append_uint(out, hit.size);
        out += ',';
        json_append_key(out, "createdUnix");
        json_append_int(out, hit.createdUnix);
        out += ',';
        json_append_key(out, "modifiedUnix");
        json_append_int(out, hit.modifiedUnix);
        out += ',';
        json_append_key(out, "isDirectory");
        json_append_bool(out, hit.isDirectory);
        out += '}';
    }
    out += ']';
    return out;
}

}  // namespace kavo
