#include "base/json_escape.h"

#include <nlohmann/json.hpp>

namespace kavo {

std::string json_string(std::string_view text) {
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kavo
