// An index installed straight from paths on temporary drives, and the paths a search answers.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "include/kavo_engine.h"
#include "src/core/state.h"
#include "src/index/index_store.h"
#include "temp_drive.h"
#include "test_helpers.h"

namespace kavo::test {

// The whole answer of a search; "(null)" for a null answer.
inline std::string search_json(const char* query, const char* extension = nullptr,
                               uint32_t limit = 0, uint64_t min_size = 0,
                               uint64_t max_size = UINT64_MAX, int64_t min_created = INT64_MIN,
                               int64_t max_created = INT64_MAX) {
    char* answer = kavo_search_files_json(query, extension, min_size, max_size, min_created,
                                          max_created, limit);
    if (answer == nullptr) return "(null)";
    std::string out(answer);
    kavo_free_string(answer);
    return out;
}

// The "path" values of an answer, unescaped, in order.
inline std::vector<std::string> paths_of(const std::string& json) {
    std::vector<std::string> out;
    const std::string key = "\"path\":\"";
    for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
        std::string path;
        for (at += key.size(); json[at] != '"'; ++at) {
            if (json[at] == '\\') ++at;
            path += json[at];
        }
        out.push_back(path);
    }
    return out;
}

// An empty index and a single-drive index before and after each test.
class SearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

private:
    static void reset() {
        install_index({});
        index_include_all_drives.store(false);
    }
};

}  // namespace kavo::test
