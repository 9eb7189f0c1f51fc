// One search hit and the JSON array the search answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavo {

struct SearchHit {
    std::u16string name;
    std::u16string path;
    std::u16string extension;
    uint64_t size = 0;
    int64_t createdUnix = 0;
    int64_t modifiedUnix = 0;
    bool isDirectory = false;
};

std::string write_search_results_json(const std::vector<SearchHit>& hits);

}  // namespace kavo
