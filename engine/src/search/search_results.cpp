#include "search_results.h"

#include "../core/json.h"

namespace kavo {

std::string write_search_results_json(const std::vector<SearchHit>& hits) {
    JsonWriter json(2 + hits.size() * 176);
    json.begin_array();
    for (const SearchHit& hit : hits) {
        json.begin_object();
        json.key("name").string(hit.name);
        json.key("path").string(hit.path);
        json.key("extension").string(hit.extension);
        json.key("size").unsigned_number(hit.size);
        json.key("createdUnix").signed_number(hit.createdUnix);
        json.key("modifiedUnix").signed_number(hit.modifiedUnix);
        json.key("isDirectory").boolean(hit.isDirectory);
        json.end_object();
    }
    json.end_array();
    return json.take();
}

}  // namespace kavo
