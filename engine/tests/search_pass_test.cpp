#include <gtest/gtest.h>

#include "src/core/state.h"
#include "src/search/cheap_pass.h"
#include "src/search/search_plan.h"

namespace kavo {
namespace {

RecordStore numbered_records(size_t count) {
    RecordStore records;
    for (size_t i = 0; i < count; ++i)
        records.push_back({i + 1, 0,
                           u"C:\\data\\file" + std::u16string(1, u'0' + i % 10) +
                               (i % 3 == 0 ? u".jpg" : u".txt"),
                           false});
    return records;
}

CheapTests tests_for(const char* query) {
    SearchArguments arguments;
    arguments.query = query;
    return make_search_plan(arguments, false, 1).cheap;
}

std::vector<size_t> expected_positions(const RecordStore& records, const CheapTests& tests) {
    std::vector<size_t> out;
    for (size_t i = 0; i < records.size(); ++i)
        if (tests.passes(records[i])) out.push_back(i);
    return out;
}

uint64_t new_generation() { return search_generation.fetch_add(1) + 1; }

// Chunk sizes and worker counts that exercise the ring, one chunk, and no workers at all.
TEST(CheapPass, HandsOutPassingPositionsInIndexOrder) {
    const RecordStore records = numbered_records(2000);
    struct Case {
        const char* query;
        size_t chunk;
        unsigned workers;
    };
    const Case cases[] = {{"file7", 7, 3}, {"ext:jpg", 16, 5}, {"file1", 4096, 3},
                          {"file2", 1, 2}, {"nothing", 13, 4}, {"ext:txt", 50, 0},
                          {"FILE", 33, 7}};
    for (const Case& c : cases) {
        const CheapTests tests = tests_for(c.query);
        CheapPass pass(records, tests, new_generation(), c.chunk, c.workers);
        std::vector<size_t> got;
        size_t position = 0;
        while (pass.next(position)) got.push_back(position);
        EXPECT_FALSE(pass.superseded());
        EXPECT_EQ(got, expected_positions(records, tests)) << c.query << " " << c.chunk;
    }
}

TEST(CheapPass, StopsEarlyWithWorkersAhead) {
    const RecordStore records = numbered_records(5000);
    const CheapTests tests = tests_for("file");
    for (int round = 0; round < 20; ++round) {
        CheapPass pass(records, tests, new_generation(), 8, 4);
        size_t position = 0;
        for (size_t i = 0; i < 30; ++i) {
            ASSERT_TRUE(pass.next(position));
            EXPECT_EQ(position, i);
        }
    }  // the destructor stops and joins the workers still testing
}

TEST(CheapPass, GivesUpOnceSuperseded) {
    const RecordStore records = numbered_records(5000);
    for (const char* query : {"file", ""}) {  // with workers, and with nothing to test
        const CheapTests tests = tests_for(query);
        CheapPass pass(records, tests, new_generation(), 16, 3);
        size_t position = 0;
        for (int i = 0; i < 40; ++i) ASSERT_TRUE(pass.next(position));
        search_generation.fetch_add(1);
        size_t more = 0;
        while (pass.next(position)) ++more;
        EXPECT_TRUE(pass.superseded()) << query;
        EXPECT_LT(more, records.size()) << query;
    }
}

}  // namespace
}  // namespace kavo
