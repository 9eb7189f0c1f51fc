// The argument reader: the same rules for every command.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commands/args.h"

namespace kavo::commands {
namespace {

struct ArgCase {
    const char* name;
    const char* json;
    // Reads like a command body and answers what it read.
    std::function<std::string(ArgReader&)> read;
    std::string expected;  // the value read, or "error: " and a part of the failure
};

std::string text(ArgReader& a) { return a.required<std::string>("path"); }
std::string flag(ArgReader& a) {
    return a.with_default<bool>("recycleBin", false) ? "true" : "false";
}
std::string limit(ArgReader& a) {
    std::optional<uint32_t> v = a.optional<uint32_t>("limit");
    return v ? std::to_string(*v) : "absent";
}
std::string min_size(ArgReader& a) {
    return std::to_string(a.with_default<uint64_t>("minSize", 7));
}
std::string created(ArgReader& a) {
    return std::to_string(a.with_default<int64_t>("minCreatedUnix", 0));
}
std::string path_then_name(ArgReader& a) {
    std::string path = a.required<std::string>("path");
    std::string name = a.required<std::string>("newName");
    return path + "|" + name;
}

class ArgReading : public testing::TestWithParam<ArgCase> {};

TEST_P(ArgReading, FollowsTheRules) {
    ArgReader reader("rename_path", GetParam().json);
    const std::string value = GetParam().read(reader);
    if (GetParam().expected.starts_with("error: ")) {
        ASSERT_TRUE(reader.failed()) << "read " << value;
        EXPECT_NE(reader.error().find(GetParam().expected.substr(7)), std::string::npos)
            << reader.error();
        EXPECT_NE(reader.error().find("`rename_path`"), std::string::npos) << reader.error();
    } else {
        ASSERT_FALSE(reader.failed()) << reader.error();
        EXPECT_EQ(value, GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ArgReading,
    testing::Values(
        ArgCase{"required_present", R"({"path":"C:\\a"})", text, "C:\\a"},
        ArgCase{"required_missing", "{}", text, "error: `path`"},
        ArgCase{"required_null", R"({"path":null})", text, "error: `path`"},
        ArgCase{"required_wrong_type", R"({"path":5})", text, "error: expected a string"},
        ArgCase{"key_case_matters", R"({"Path":"C:\\a"})", text, "error: `path`"},
        ArgCase{"optional_absent", "{}", flag, "false"},
        ArgCase{"optional_null", R"({"recycleBin":null})", flag, "false"},
        ArgCase{"optional_given", R"({"recycleBin":true})", flag, "true"},
        ArgCase{"optional_wrong_type_fails", R"({"recycleBin":"yes"})", flag,
                "error: `recycleBin`"},
        ArgCase{"snake_case_copy_ignored", R"({"recycle_bin":true})", flag, "false"},
        ArgCase{"u32_integer", R"({"limit":5000})", limit, "5000"},
        ArgCase{"u32_point_zero", R"({"limit":1.0})", limit, "error: expected u32"},
        ArgCase{"u32_exponent", R"({"limit":1e2})", limit, "error: expected u32"},
        ArgCase{"u32_past_range", R"({"limit":4294967296})", limit, "error: expected u32"},
        ArgCase{"u32_negative", R"({"limit":-1})", limit, "error: expected u32"},
        ArgCase{"u64_largest", R"({"minSize":18446744073709551615})", min_size,
                "18446744073709551615"},
        ArgCase{"u64_past_range", R"({"minSize":18446744073709551616})", min_size,
                "error: expected u64"},
        ArgCase{"i64_smallest", R"({"minCreatedUnix":-9223372036854775808})", created,
                "-9223372036854775808"},
        ArgCase{"i64_past_range", R"({"minCreatedUnix":9223372036854775808})", created,
                "error: expected i64"},
        ArgCase{"first_failing_key_is_named", R"({"path":5,"newName":7})", path_then_name,
                "error: `path`"},
        ArgCase{"second_key_missing", R"({"path":"a"})", path_then_name, "error: `newName`"},
        ArgCase{"not_an_object", R"(["a"])", text, "error: expected an object"},
        ArgCase{"not_json", R"({"path":)", text, "error: line 1"}),
    [](const testing::TestParamInfo<ArgCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavo::commands
