#include <gtest/gtest.h>

#include "src/search/search_plan.h"
#include "src/search/search_results.h"
#include "src/search/search_scan.h"

namespace kavo {
namespace {

TEST(SearchPlan, LimitRules) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 200},     {1, 1},       {200, 200},
                                                   {5000, 5000}, {5001, 5000}, {7000, 5000}};
    for (const auto& [asked, used] : cases) {
        SearchArguments arguments;
        arguments.limit = asked;
        EXPECT_EQ(make_search_plan(arguments, false, 1).limit, used) << asked;
    }
}

TEST(SearchPlan, FiltersAreOnWhenABoundIsGiven) {
    SearchArguments none;
    EXPECT_FALSE(make_search_plan(none, false, 1).filters());
    SearchArguments empty_only;  // maxSize 0 with minSize 0 is still a filter
    empty_only.maxSize = 0;
    EXPECT_TRUE(make_search_plan(empty_only, false, 1).sizeFilter);
    SearchArguments after;
    after.minCreatedUnix = 0;
    const SearchPlan plan = make_search_plan(after, false, 1);
    EXPECT_TRUE(plan.dateFilter);
    EXPECT_FALSE(plan.sizeFilter);
}

TEST(SearchPlan, BalancedOrderOnlyWhenNothingButTheArgumentOrFiltersNarrow) {
    struct Case {
        bool all_drives;
        uint32_t limit;
        const char* query;
        const char* extension;
        uint64_t min_size;
        bool balanced;
    };
    const Case cases[] = {
        {true, 4, "", "jpg", 0, true},
        {true, 4, "", nullptr, 1, true},
        {true, 0, "", "jpg", 0, true},  // 0 means 200
        {false, 4, "", "jpg", 0, false},
        {true, 1, "", "jpg", 0, false},
        {true, 4, "ext:jpg", nullptr, 0, false},  // the operator does not count
        {true, 4, "ext:jpg", "jpg", 0, true},
        {true, 4, "a", "jpg", 0, false},
        {true, 4, "content:x", "jpg", 0, false},
        {true, 4, "content:\"\"", "jpg", 0, false},  // no operator: name text remains
        {true, 4, "", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SearchArguments arguments;
        arguments.query = c.query;
        arguments.extension = c.extension;
        arguments.limit = c.limit;
        arguments.minSize = c.min_size;
        EXPECT_EQ(make_search_plan(arguments, c.all_drives, 1).balanced, c.balanced)
            << c.all_drives << " " << c.limit << " " << c.query << " "
            << (c.extension ? c.extension : "(null)") << " " << c.min_size;
    }
}

TEST(BucketKey, DriveLetterNetworkOrOther) {
    const std::pair<const char16_t*, char16_t> cases[] = {
        {u"C:\\a", u'C'}, {u"d:\\a", u'D'},     {u"\\\\server\\share", u'#'},
        {u"\\x", u'?'},   {u"1:\\a", u'?'},     {u"C", u'?'},
        {u"", u'?'},      {u"\u00E9:\\", u'?'},
    };
    for (const auto& [path, key] : cases) EXPECT_EQ(bucket_key(path), key);
}

TEST(SearchResultsJson, KeysInOrderEscapedAndSigned) {
    EXPECT_EQ(write_search_results_json({}), "[]");
    std::vector<SearchHit> hits(2);
    hits[0] = {u"a\"b", u"C:\\x\\a\"b", u"", 12, -5, 1700000000, false};
    hits[1] = {u"\u00E9\x1F", u"C:\\\u00E9\x1F", u"txt", 0, 0, 0, true};
    EXPECT_EQ(write_search_results_json(hits),
              "[{\"name\":\"a\\\"b\",\"path\":\"C:\\\\x\\\\a\\\"b\",\"extension\":\"\","
              "\"size\":12,\"createdUnix\":-5,\"modifiedUnix\":1700000000,\"isDirectory\":false},"
              "{\"name\":\"\xC3\xA9\\u001f\",\"path\":\"C:\\\\\xC3\xA9\\u001f\",\"extension\":"
              "\"txt\",\"size\":0,\"createdUnix\":0,\"modifiedUnix\":0,\"isDirectory\":true}]");
}

}  // namespace
}  // namespace kavo
