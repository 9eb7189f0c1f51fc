// The engine bridge: failures, the last error, the search and duplicate defaults and bounds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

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

// The answer's text is what reading the engine's text strictly and writing it again gives,
// whether it is handed on as it is (the form the engine writes) or read and written again.
TEST(EngineBridge, AnswerTextIsTheStrictReadWrittenAgain) {
    const std::string hit =
        R"({"name":"a.txt","path":"C:\\a.txt","extension":"txt","size":5,"createdUnix":-3,"modifiedUnix":7,"isDirectory":false})";
    const auto with = [&](std::string_view from, std::string_view to) {
        std::string record = hit;
        return "[" + record.replace(record.find(from), from.size(), to) + "]";
    };
    struct Case {
        std::string json;
        bool handed_on;
    };
    const Case cases[] = {
        {"[]", true},
        {"[" + hit + "," + hit + "]", true},
        {with("a.txt\",\"path", R"(q\"b\\s\b\f\n\r\t\u0001\u001f\u0000x","path)"), true},
        {with("a.txt\",\"path",
              "\x7f\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\",\"path"),
         true},
        {with("\"size\":5", "\"size\":18446744073709551615"), true},
        {with("\"size\":5", "\"size\":0"), true},
        {with("-3", "-9223372036854775808"), true},
        {with("\"modifiedUnix\":7", "\"modifiedUnix\":9223372036854775807"), true},
        // Read and written again: other spacing, order, escapes or numbers than the writer's.
        {"[ ]", false},
        {"[]\n", false},
        {"[" + hit + ", " + hit + "]", false},
        {with("\"name\":\"a.txt\",", "\"name\":\"a.txt\",\"extra\":[1],"), false},
        {with("\"name\":\"a.txt\",\"path\":\"C:\\\\a.txt\"",
              R"("path":"C:\\a.txt","name":"a.txt")"),
         false},
        {with("a.txt\",\"path", R"(\/\u00e9\u007f\u001F\u000a\ud83d\ude00","path)"), false},
        {with("a.txt\",\"path", R"(\ud800","path)"), false},
        {with("a.txt\",\"path", "\xc3(\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xff\",\"path"), false},
        {with("-3", "-0"), false},
        {with("\"size\":5", "\"size\":05"), false},
        {with("\"size\":5", "\"size\":5.0"), false},
        // Faults, with the reader's texts.
        {with("\"size\":5", "\"size\":18446744073709551616"), false},
        {with("-3", "-9223372036854775809"), false},
        {with("\"modifiedUnix\":7", "\"modifiedUnix\":9223372036854775808"), false},
        {with("\"size\":5", "\"size\":1e3"), false},
        {with("\"size\":5", "\"size\":-1"), false},
        {with("false", "0"), false},
        {with(",\"isDirectory\":false", ""), false},
        {with("\"size\":5", "\"size\":5,\"size\":6"), false},
        {with("a.txt\",\"path", "a\x01\",\"path"), false},
        {"[]x", false},
        {"[" + hit, false},
        {"", false},
    };
    for (const Case& c : cases) {
        Result<std::vector<SearchResult>> read = read_json<std::vector<SearchResult>>(c.json);
        const std::string expected =
            read ? write_json(read.value()) : "Invalid search payload: " + read.error();
        Result<std::string> answer = engine_answer_json<std::vector<SearchResult>>(
            engine_text(c.json.c_str()), "Search failed", "Invalid search payload: ");
        EXPECT_EQ(answer.ok(), read.ok()) << c.json;
        EXPECT_EQ(answer ? answer.value() : answer.error(), expected) << c.json;
        EXPECT_EQ(is_written_form<std::vector<SearchResult>>(c.json), c.handed_on) << c.json;
    }

    const std::string group =
        R"([{"groupId":"g1","size":9,"totalBytes":18,"fileCount":2,"files":[{"name":"a","path":"T:\\a","size":9,"createdUnix":1,"modifiedUnix":2},{"name":"b","path":"T:\\b","size":9,"createdUnix":1,"modifiedUnix":2}]}])";
    for (const auto& [json, handed_on] :
         {std::pair{group, true},
          {R"([{"groupId":"g","size":9,"totalBytes":18,"fileCount":4294967296,"files":[]}])",
           false}}) {
        Result<std::vector<DuplicateGroup>> read = read_json<std::vector<DuplicateGroup>>(json);
        const std::string expected =
            read ? write_json(read.value()) : "Invalid duplicate payload: " + read.error();
        Result<std::string> answer = engine_answer_json<std::vector<DuplicateGroup>>(
            engine_text(json.c_str()), "unused", "Invalid duplicate payload: ");
        EXPECT_EQ(answer ? answer.value() : answer.error(), expected) << json;
        EXPECT_EQ(is_written_form<std::vector<DuplicateGroup>>(json), handed_on) << json;
    }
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

// The engine writes its long answers in the record writer's form, so they are handed on as they
// are; names with quotes, controls and non-ASCII letters included.
TEST(EngineBridge, EngineListsAreInTheWritersForm) {
    kavo::test::TempDrive drive(u'T');
    drive.write("kv \"quoted\" \x01 \xc3\xa9.txt", "same");
    drive.write("kv-copy.txt", "same");
    ASSERT_TRUE(start_indexing(std::string("T"), false, false).ok());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (IndexStatus s = index_status(); !s.ready || s.indexing; s = index_status()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the index never became ready";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Result<std::string> hits =
        take_engine_text(kavo_search_files_json("kv", "", 0, std::numeric_limits<uint64_t>::max(),
                                                std::numeric_limits<int64_t>::min(),
                                                std::numeric_limits<int64_t>::max(), 10),
                         "Search failed");
    ASSERT_TRUE(hits.ok()) << hits.error();
    EXPECT_NE(hits.value().find("kv \\\"quoted\\\" \\u0001 \xc3\xa9.txt"), std::string::npos)
        << hits.value();
    EXPECT_TRUE(is_written_form<std::vector<SearchResult>>(hits.value())) << hits.value();

    Result<std::string> groups =
        take_engine_text(kavo_find_duplicates_json(1, 10, 10), "Failed to find duplicate files.");
    ASSERT_TRUE(groups.ok()) << groups.error();
    EXPECT_NE(groups.value().find("kv-copy.txt"), std::string::npos) << groups.value();
    EXPECT_TRUE(is_written_form<std::vector<DuplicateGroup>>(groups.value())) << groups.value();
}

}  // namespace
}  // namespace kavo::commands
