// The engine bridge: failures, the last error, the search and duplicate defaults and bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "commands/engine_bridge.h"
#include "kavo_engine.h"
#include "engine_testing.h"
#include "temp_drive.h"

namespace kavo::commands {
namespace {

char* engine_text(const char* text) {
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

TEST(EngineBridge, NullAnswerTakesTheLastErrorUnprefixed) {
    test::set_engine_last_error("Volume gone.");
    Result<std::string> taken = take_engine_text(nullptr, "Failed to enumerate drives");
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), "Volume gone.");
}

TEST(EngineBridge, NullAnswerWithoutLastErrorTakesTheFixedText) {
    test::set_engine_last_error("");
    Result<std::string> taken = take_engine_text(nullptr, "Failed to enumerate drives");
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), "Failed to enumerate drives");
}

TEST(EngineBridge, AnswerIsCopiedAndReleased) {
    Result<std::string> taken = take_engine_text(engine_text("[1]"), "unused");
    ASSERT_TRUE(taken.ok());
    EXPECT_EQ(taken.value(), "[1]");
}

TEST(EngineBridge, UnreadablePayloadGetsTheBodysPrefix) {
    Result<std::vector<DriveInfo>> drives = read_engine_json<std::vector<DriveInfo>>(
        engine_text(R"([{"letter":"C"}])"), "Failed to enumerate drives",
        "Invalid drives payload: ");
    ASSERT_FALSE(drives.ok());
    EXPECT_TRUE(drives.error().starts_with("Invalid drives payload: missing field `path`"))
        << drives.error();
}

TEST(EngineBridge, LastErrorIsAbsentWhenEmptyAndCleanedOfBadUtf8) {
    test::set_engine_last_error("");
    EXPECT_FALSE(engine_last_error().has_value());
    EXPECT_FALSE(index_status().lastError.has_value());
    test::set_engine_last_error("bad \xC3( text");
    EXPECT_EQ(engine_last_error(), "bad \uFFFD( text");
    EXPECT_EQ(index_status().lastError, "bad \uFFFD( text");
}

TEST(EngineBridge, TextsHoldingNulNeverReachTheEngine) {
    test::set_engine_last_error("earlier");
    Result<bool> deleted = delete_path(std::string("T:\\a\0b", 6), false);
    ASSERT_FALSE(deleted.ok());
    EXPECT_EQ(deleted.error(), "Invalid path parameter");
    Result<IndexStatus> started = start_indexing(std::string("C\0", 2), false, false);
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), "Invalid drive parameter");
    EXPECT_EQ(engine_last_error(), "earlier");
}

TEST(EngineBridge, CancelWithoutRunningScanAnswersFalse) { EXPECT_FALSE(cancel_duplicate_scan()); }

struct SearchCase {
    const char* name;
    SearchRequest request;
    std::string failure;  // empty: expect `search`
    EngineSearch search;
};

SearchRequest query_only() {
    SearchRequest request;
    request.query = "notes";
    return request;
}
EngineSearch defaults() {
    return EngineSearch{"notes",
                        "",
                        0,
                        std::numeric_limits<uint64_t>::max(),
                        std::numeric_limits<int64_t>::min(),
                        std::numeric_limits<int64_t>::max(),
                        200};
}
SearchCase with_limit(const char* name, uint32_t limit, uint32_t expected) {
    SearchCase c{name, query_only(), "", defaults()};
    c.request.limit = limit;
    c.search.limit = expected;
    return c;
}

class SearchArguments : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchArguments, ReachTheEngineWithDefaultsAndBounds) {
    Result<EngineSearch> search = engine_search(GetParam().request);
    if (!GetParam().failure.empty()) {
        ASSERT_FALSE(search.ok());
        EXPECT_EQ(search.error(), GetParam().failure);
        return;
    }
    ASSERT_TRUE(search.ok()) << search.error();
    EXPECT_EQ(search.value(), GetParam().search);
}

INSTANTIATE_TEST_SUITE_P(
    Search, SearchArguments,
    testing::Values(
        SearchCase{"query_only", query_only(), "", defaults()}, with_limit("limit_zero", 0, 1),
        with_limit("limit_most", 5000, 5000), with_limit("limit_past_most", 5001, 5000),
        [] {
            SearchCase c{"min_above_max_unchanged", query_only(), "", defaults()};
            c.request.minSize = c.search.minSize = 100;
            c.request.maxSize = c.search.maxSize = 10;
            return c;
        }(),
        [] {
            SearchCase c{"nul_query_before_extension", query_only(), "Invalid query", {}};
            c.request.query = std::string("a\0b", 3);
            c.request.extension = std::string("t\0", 2);
            return c;
        }(),
        [] {
            SearchCase c{"nul_extension", query_only(), "Invalid extension", {}};
            c.request.extension = std::string("t\0", 2);
            return c;
        }()),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(DuplicateArguments, DefaultsAndBounds) {
    struct Case {
        DuplicateRequest request;
        DuplicateLimits limits;
    };
    const Case cases[] = {
        {{}, {52428800, 200, 80}},
        {{0, std::nullopt, std::nullopt}, {0, 200, 80}},
        {{std::nullopt, 0, 0}, {52428800, 1, 2}},
        {{std::nullopt, 1000, 1}, {52428800, 1000, 2}},
        {{std::nullopt, 1001, 2}, {52428800, 1000, 2}},
        {{std::nullopt, 5000, 3}, {52428800, 1000, 3}},
        {{std::nullopt, 1, 400}, {52428800, 1, 400}},
        {{std::nullopt, 1, 401}, {52428800, 1, 400}},
    };
    for (const Case& c : cases) {
        const DuplicateLimits limits = duplicate_limits(c.request);
        EXPECT_EQ(limits, c.limits)
            << limits.minSize << " " << limits.maxGroups << " " << limits.maxFilesPerGroup;
    }
}

// Against the engine's own drive listing.
TEST(EngineBridge, DrivesOfTheEngineReadStrictly) {
    kavo::test::TempDrive drive(u'T');
    Result<std::vector<DriveInfo>> drives = list_drives();
    ASSERT_TRUE(drives.ok()) << drives.error();
    bool found = false;
    for (const DriveInfo& d : drives.value()) found = found || d.letter == "T";
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace kavo::commands
