// Strict reading of the engine's records and their writing back for the page.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/record_writer.h"
#include "commands/records.h"

namespace kavo::commands {
namespace {

constexpr const char* kDrive =
    R"({"letter":"C","path":"C:\\","filesystem":"NTFS","driveType":"fixed","isNtfs":true,"canOpenVolume":false})";
constexpr const char* kHit =
    R"({"name":"a.txt","path":"C:\\a.txt","extension":"txt","size":5,"createdUnix":-3,"modifiedUnix":7,"isDirectory":false})";

std::string hits(std::string record) { return "[" + record + "]"; }
std::string hit_with(const std::string& key, const std::string& value) {
    std::string record = kHit;
    const size_t at = record.find("\"" + key + "\":");
    const size_t start = record.find(':', at) + 1;
    const size_t end = record.find_first_of(",}", start);
    return record.replace(start, end - start, value);
}

struct Fault {
    const char* name;
    std::string json;
    std::string expected;  // part of the description
};

class SearchResultFaults : public testing::TestWithParam<Fault> {};

TEST_P(SearchResultFaults, FailTheWholeListNamingTheFault) {
    Result<std::vector<SearchResult>> read = read_json<std::vector<SearchResult>>(GetParam().json);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find(GetParam().expected), std::string::npos) << read.error();
    EXPECT_NE(read.error().find(" at line "), std::string::npos) << read.error();
}

INSTANTIATE_TEST_SUITE_P(
    Strict, SearchResultFaults,
    testing::Values(
        Fault{
            "missing_field",
            hits(
                R"({"name":"a","path":"p","extension":"","size":1,"createdUnix":0,"modifiedUnix":0})"),
            "missing field `isDirectory`"},
        Fault{"duplicate_key", hits(std::string(kHit).insert(1, R"("size":1,)")),
              "duplicate key `size`"},
        Fault{"negative_unsigned", hits(hit_with("size", "-1")), "expected u64"},
        Fault{"fraction_for_unsigned", hits(hit_with("size", "1.5")), "expected u64"},
        Fault{"point_zero_for_unsigned", hits(hit_with("size", "1.0")), "expected u64"},
        Fault{"exponent_for_signed", hits(hit_with("createdUnix", "1e3")), "expected i64"},
        Fault{"unsigned_past_range", hits(hit_with("size", "18446744073709551616")),
              "expected u64"},
        Fault{"signed_past_range", hits(hit_with("modifiedUnix", "9223372036854775808")),
              "expected i64"},
        Fault{"null_text", hits(hit_with("name", "null")), "invalid type: null, expected a string"},
        Fault{"number_for_bool", hits(hit_with("isDirectory", "0")), "expected a boolean"},
        Fault{"string_record", R"(["a"])", "expected struct SearchResult"},
        Fault{"object_for_list", kHit, "expected an array"},
        Fault{"trailing_text", hits(kHit) + " x", "trailing characters"},
        Fault{"second_value", hits(kHit) + "[]", "trailing characters"},
        Fault{"byte_order_mark", "\xEF\xBB\xBF[]", "byte-order mark"},
        Fault{"unclosed", "[" + std::string(kHit), "line 1"},
        Fault{"empty", "", "unexpected end of input"}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

TEST(Records, ExtraKeysAreSkippedAndNotWrittenBack) {
    const std::string json = hits(std::string(kHit).insert(1, R"("score":[1,{"x":null}],)"));
    Result<std::vector<SearchResult>> read = read_json<std::vector<SearchResult>>(json);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(write_json(read.value()), hits(kHit));
}

TEST(Records, TrailingJsonWhiteSpaceIsAllowed) {
    EXPECT_TRUE(read_json<std::vector<SearchResult>>(hits(kHit) + " \t\r\n").ok());
}

TEST(Records, FaultPositionCountsLines) {
    Result<std::vector<DriveInfo>> read = read_json<std::vector<DriveInfo>>("[\n\n  5]");
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("at line 3 column"), std::string::npos) << read.error();
}

TEST(Records, DriveInPositionalFormReadsLikeTheObject) {
    Result<std::vector<DriveInfo>> object = read_json<std::vector<DriveInfo>>(hits(kDrive));
    Result<std::vector<DriveInfo>> array =
        read_json<std::vector<DriveInfo>>(R"([["C","C:\\","NTFS","fixed",true,false]])");
    ASSERT_TRUE(object.ok() && array.ok());
    EXPECT_EQ(write_json(array.value()), write_json(object.value()));
}

TEST(Records, PositionalFormNeedsExactlyTheFields) {
    Result<std::vector<DriveInfo>> short_form =
        read_json<std::vector<DriveInfo>>(R"([["C","C:\\","NTFS","fixed",true]])");
    ASSERT_FALSE(short_form.ok());
    EXPECT_NE(
        short_form.error().find("invalid length 5, expected struct DriveInfo with 6 elements"),
        std::string::npos)
        << short_form.error();
    Result<std::vector<DriveInfo>> long_form =
        read_json<std::vector<DriveInfo>>(R"([["C","C:\\","NTFS","fixed",true,false,1]])");
    ASSERT_FALSE(long_form.ok());
    EXPECT_NE(long_form.error().find("trailing characters"), std::string::npos);
}

TEST(Records, MalformedUtf8BecomesReplacementCharacter) {
    std::string json = kDrive;
    json.replace(json.find("NTFS"), 4, "NT\xFF\xC0S");
    Result<std::vector<DriveInfo>> read = read_json<std::vector<DriveInfo>>(hits(json));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value()[0].filesystem, "NT\uFFFD\uFFFDS");
}

TEST(Records, DuplicateGroupsNestTheirFiles) {
    const char* json = R"([{"groupId":"g1","size":4,"totalBytes":8,"fileCount":3,"files":[)"
                       R"({"name":"a","path":"C:\\a","size":4,"createdUnix":1,"modifiedUnix":2},)"
                       R"(["b","C:\\b",4,1,2]]}])";
    Result<std::vector<DuplicateGroup>> read = read_json<std::vector<DuplicateGroup>>(json);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(write_json(read.value()),
              R"([{"groupId":"g1","size":4,"totalBytes":8,"fileCount":3,"files":[)"
              R"({"name":"a","path":"C:\\a","size":4,"createdUnix":1,"modifiedUnix":2},)"
              R"({"name":"b","path":"C:\\b","size":4,"createdUnix":1,"modifiedUnix":2}]}])");
    // fileCount is a u32: one past its range fails the list.
    std::string too_many = json;
    too_many.replace(too_many.find("3"), 1, "4294967296");
    EXPECT_FALSE(read_json<std::vector<DuplicateGroup>>(too_many).ok());
}

TEST(Records, ScanStatusProgressReadsAnyNumberAndWritesNonFiniteAsNull) {
    Result<DuplicateScanStatus> read = read_json<DuplicateScanStatus>(
        R"({"running":true,"cancelRequested":false,"scannedFiles":1,"totalFiles":3,"groupsFound":0,"progressPercent":33})");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value().progressPercent, 33.0);
    DuplicateScanStatus status = read.value();
    status.progressPercent = 100.0 / 3.0;
    Result<DuplicateScanStatus> again = read_json<DuplicateScanStatus>(write_json(status));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().progressPercent, status.progressPercent);
    status.progressPercent = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(write_json(status).find(R"("progressPercent":null)"), std::string::npos);
}

TEST(Records, EmptyListStaysEmpty) {
    Result<std::vector<SearchResult>> read = read_json<std::vector<SearchResult>>("[]");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(write_json(read.value()), "[]");
}

TEST(Records, NestingIsBounded) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    Result<std::vector<SearchResult>> read = read_json<std::vector<SearchResult>>(deep);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("nesting too deep"), std::string::npos);
}

TEST(Records, IndexStatusWritesAbsentErrorAsNull) {
    IndexStatus status{true, false, 42, std::nullopt};
    EXPECT_EQ(write_json(status),
              R"({"indexing":true,"ready":false,"indexedCount":42,"lastError":null})");
    status.lastError = "boom";
    EXPECT_EQ(write_json(status),
              R"({"indexing":true,"ready":false,"indexedCount":42,"lastError":"boom"})");
}

}  // namespace
}  // namespace kavo::commands
