#include <gtest/gtest.h>

#include <random>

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

std::vector<size_t> passing_positions(const RecordStore& records, const CheapTests& tests,
                                      size_t chunk, unsigned workers, uint64_t generation = 0) {
    CheapPass pass(records, tests, generation, chunk, workers);
    std::vector<size_t> got;
    size_t position = 0;
    while (pass.next(position)) got.push_back(position);
    return got;
}

// The paths of neighbouring records lie back to back in the store: a needle that starts in one
// and ends in the next is in neither.
TEST(CheapPass, MatchesNeverSpanTwoRecords) {
    const RecordStore records = {{1, 0, u"C:\\a\\xy", false},  {2, 0, u"zC:\\b", false},
                                 {3, 0, u"C:\\c\\xyz", false}, {4, 0, u"", false},
                                 {5, 0, u"xyzC:", false},      {6, 0, u"\\d\\xy", false}};
    struct Case {
        const char* query;
        std::vector<size_t> want;
    };
    const Case cases[] = {
        {"xyz", {2, 4}},      // not record 0 with the z of record 1
        {"yzc:", {4}},        // not records 0 and 1 together; record 4 holds it whole
        {"c:\\", {0, 1, 2}},  // record 4's runs into record 5
        {"zc:\\b", {1}},      // from the front of record 1 to its end
        {"xyzc:\\d", {}},     // records 4 and 5 together only
        {"\\xy", {0, 2, 5}},  // at each record's end
    };
    for (const Case& c : cases) {
        const CheapTests tests = tests_for(c.query);
        for (const size_t chunk : {1, 2, 4, 8})
            EXPECT_EQ(passing_positions(records, tests, chunk, 2), c.want)
                << c.query << " chunk " << chunk;
    }
}

// Random paths in a store whose text is out of record order after renames and removals, so that
// runs of back-to-back paths break anywhere: the pass hands out what testing each record by
// itself gives.
TEST(CheapPass, AgreesWithEachRecordsOwnTestWhateverTheStoreLayout) {
    std::mt19937 random(11);
    const std::u16string alphabet = u"aAbB.\\:c";
    const auto random_path = [&] {
        std::u16string path(random() % 12, u'a');
        for (char16_t& unit : path) unit = alphabet[random() % alphabet.size()];
        return path;
    };
    RecordStore records;
    for (uint64_t i = 0; i < 3000; ++i) records.push_back({i + 1, 0, random_path(), false});
    for (int round = 0; round < 400; ++round) {
        const size_t at = random() % records.size();
        if (round % 3 == 0)
            records.move_last_to(at);
        else
            records.set_path(at, random_path());
    }
    for (const char* query : {"ab", "b.", "\\:", "a", "aab", "c:\\", "b.c", "aaaaaaaaa"}) {
        const CheapTests tests = tests_for(query);
        const std::vector<size_t> want = expected_positions(records, tests);
        for (const size_t chunk : {1, 97, 300, 5000})
            EXPECT_EQ(passing_positions(records, tests, chunk, 3), want)
                << query << " chunk " << chunk;
    }
}

// One chunk holds the whole store: a pass superseded before its first record hands out nothing,
// and it leaves the helper threads to a pass that runs beside it.
TEST(CheapPass, SupersededWithinOneChunkWhileAnotherPassUsesTheHelpers) {
    const RecordStore records = numbered_records(5000);
    const CheapTests tests = tests_for("file");
    const std::vector<size_t> want = expected_positions(records, tests);
    CheapPass running(records, tests, new_generation(), 16, 4);
    size_t position = 0;
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(running.next(position));
    {
        CheapPass whole(records, tests, new_generation(), records.size(), 4);
        search_generation.fetch_add(1);
        EXPECT_FALSE(whole.next(position));
        EXPECT_TRUE(whole.superseded());
    }
    EXPECT_EQ(passing_positions(records, tests, 16, 4), want);
    size_t more = 0;
    while (running.next(position)) ++more;
    EXPECT_TRUE(running.superseded());
    EXPECT_LT(more, records.size());
}

}  // namespace
}  // namespace kavo
