// Discovery: the child's exit code, error output and payload, then normalising, de-duplication
// and order; and the real lister over fixture data directories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "installed_apps/app_discovery.h"
#include "json/record_writer.h"
#include "temp_drive.h"

namespace kavo::commands {
namespace {

namespace fs = std::filesystem;

// A child that writes the files "out" and "err" to its two streams and exits as told.
class FakeChild : public testing::Test {
protected:
    void SetUp() override {
        drive.write("child.sh",
                    "#!/bin/sh\ncat \"$1/out\"\ncat \"$1/err\" >&2\n"
                    "[ \"$2\" = kill ] && kill -9 $$\nexit \"$2\"\n");
        fs::permissions(drive.host_path("child.sh"), fs::perms::owner_all);
    }
    Result<std::vector<InstalledApp>> run(const std::string& out, const std::string& err,
                                          const std::string& exit_code) {
        drive.write("out", out);
        drive.write("err", err);
        return discover_installed_apps(
            {drive.host_path("child.sh").string(), drive.host_path().string(), exit_code});
    }
    kavo::test::TempDrive drive{u'P'};
};

struct PayloadCase {
    const char* name;
    std::string out;
    std::string err;
    const char* exit_code;
    std::string expected;  // the names listed, joined by ",", or "error: " and the message start
};

class DiscoveryPayload : public FakeChild, public testing::WithParamInterface<PayloadCase> {};

TEST_P(DiscoveryPayload, FollowsTheExitCodeErrorOutputAndPayloadRules) {
    const PayloadCase& c = GetParam();
    Result<std::vector<InstalledApp>> apps = run(c.out, c.err, c.exit_code);
    if (c.expected.starts_with("error: ")) {
        ASSERT_FALSE(apps);
        EXPECT_TRUE(apps.error().starts_with(c.expected.substr(7))) << apps.error();
        return;
    }
    ASSERT_TRUE(apps) << apps.error();
    std::string names;
    for (const InstalledApp& app : apps.value()) names += (names.empty() ? "" : ",") + app.name;
    EXPECT_EQ(names, c.expected);
}

const std::string kOne = R"([{"name":"Files","path":"org.x.Files","isFileSystem":false}])";

INSTANTIATE_TEST_SUITE_P(
    Cases, DiscoveryPayload,
    testing::Values(
        PayloadCase{"nothing_printed", "", "", "0", ""},
        PayloadCase{"only_white_space", " \n\t\n", "", "0", ""},
        PayloadCase{"empty_array", "[]\n", "", "0", ""},
        PayloadCase{"one_app", kOne, "", "0", "Files"},
        PayloadCase{"error_output_ignored_on_success", kOne, "warning\n", "0", "Files"},
        PayloadCase{"positional_form", R"([["Files","org.x.Files",false]])", "", "0", "Files"},
        PayloadCase{"unknown_key_skipped",
                    R"([{"extra":[1,{}],"name":"Files","path":"p","isFileSystem":false}])", "", "0",
                    "Files"},
        PayloadCase{"failure_with_error_text", kOne, "  boom: no desktop\n", "3",
                    "error: PowerShell app discovery failed: boom: no desktop"},
        PayloadCase{"failure_without_error_text", kOne, " \n", "1",
                    "error: PowerShell app discovery failed."},
        PayloadCase{"ended_by_a_signal", "", "", "kill", "error: PowerShell app discovery failed."},
        PayloadCase{"error_text_with_invalid_utf8", "", "bad \xff byte", "2",
                    "error: PowerShell app discovery failed: bad \xef\xbf\xbd byte"},
        PayloadCase{"not_json", "Files\n", "", "0", "error: Invalid installed app payload: "},
        PayloadCase{"truncated", R"([{"name":"Files")", "", "0",
                    "error: Invalid installed app payload: "},
        PayloadCase{"text_after_the_array", kOne + " []", "", "0",
                    "error: Invalid installed app payload: trailing characters"},
        PayloadCase{"an_object_not_an_array", kOne.substr(1, kOne.size() - 2), "", "0",
                    "error: Invalid installed app payload: invalid type"},
        PayloadCase{"one_bad_element_fails_all",
                    R"([{"name":"A","path":"a","isFileSystem":false},{"name":"B","path":"b"}])", "",
                    "0", "error: Invalid installed app payload: missing field `isFileSystem`"},
        PayloadCase{"key_given_twice",
                    R"([{"name":"A","name":"B","path":"a","isFileSystem":false}])", "", "0",
                    "error: Invalid installed app payload: "},
        PayloadCase{"flag_as_text", R"([{"name":"A","path":"a","isFileSystem":"false"}])", "", "0",
                    "error: Invalid installed app payload: invalid type"},
        PayloadCase{"null_name", R"([{"name":null,"path":"a","isFileSystem":false}])", "", "0",
                    "error: Invalid installed app payload: invalid type"},
        PayloadCase{"short_positional", R"([["A","a"]])", "", "0",
                    "error: Invalid installed app payload: invalid length 2, expected struct "
                    "RawInstalledApp with 3 elements"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeChild, PayloadFaultsNameTheirPosition) {
    Result<std::vector<InstalledApp>> apps = run("[\n  {\"name\": 1}]", "", "0");
    ASSERT_FALSE(apps);
    EXPECT_NE(apps.error().find(" at line 2 column "), std::string::npos) << apps.error();
}

TEST(Discovery, AChildThatCannotStartFails) {
    Result<std::vector<InstalledApp>> apps = discover_installed_apps({"/nonexistent/kavo-lister"});
    ASSERT_FALSE(apps);
    EXPECT_EQ(apps.error(),
              "Failed to run PowerShell for installed apps: No such file or directory");
}

struct OrderCase {
    const char* name;
    std::vector<RawInstalledApp> raw;
    std::vector<std::pair<std::string, std::string>> expected;  // (name, launchTarget)
};

class DiscoveryOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(DiscoveryOrder, TrimsDeduplicatesAndSorts) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const InstalledApp& app : build_installed_apps(GetParam().raw)) {
        got.emplace_back(app.name, app.launchTarget);
        EXPECT_EQ(app.id, app.launchTarget);
    }
    EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiscoveryOrder,
    testing::Values(OrderCase{"names_without_case_then_targets_with_case",
                              {{"beta", "b", false},
                               {"alpha", "y", false},
                               {"Alpha", "z", false},
                               {"Alpha", "Y2", false}},
                              {{"Alpha", "Y2"}, {"alpha", "y"}, {"Alpha", "z"}, {"beta", "b"}}},
                    OrderCase{"a_prefix_comes_first",
                              {{"Files Extra", "a", false}, {"Files", "b", false}},
                              {{"Files", "b"}, {"Files Extra", "a"}}},
                    OrderCase{"bytes_compare_unsigned",
                              {{"\xc3\xa9t\xc3\xa9", "a", false}, {"zed", "b", false}},
                              {{"zed", "b"}, {"\xc3\xa9t\xc3\xa9", "a"}}},
                    OrderCase{"paths_differing_in_case_keep_the_first",
                              {{"Second", "org.X.App", false}, {"First", "ORG.x.app", false}},
                              {{"Second", "org.X.App"}}},
                    OrderCase{"trimmed_before_comparing",
                              {{"  Files\u3000", " org.x.Files\t", false},
                               {"Other", "org.x.files", false}},
                              {{"Files", "org.x.Files"}}},
                    OrderCase{"blank_name_or_path_skipped",
                              {{" ", "a", false}, {"B", "\n", false}, {"C", "c", false}},
                              {{"C", "c"}}},
                    OrderCase{"equal_entries_keep_their_order",
                              {{"Same", "t", false}, {"same", "T", false}},
                              {{"Same", "t"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiscoveryRecords, RevealPathOnlyForLaunchableFilesThatExist) {
    kavo::test::TempDrive drive{u'Q'};
    drive.write("apps/files.desktop", "12345");
    drive.write("apps/TOOL.DESKTOP", "1");
    drive.write("apps/script.sh", "1");
    drive.write("apps/.desktop", "1");
    auto page = [&](std::string_view p) { return wide_to_utf8(drive.engine_path(p)); };
    const std::vector<InstalledApp> apps = build_installed_apps({
        {"A Files", page("apps/files.desktop"), true},
        {"B Tool", page("apps/TOOL.DESKTOP"), true},
        {"C Script", page("apps/script.sh"), true},
        {"D Gone", page("apps/gone.desktop"), true},
        {"E Dot", page("apps/.desktop"), true},
        {"F Packaged", "files.desktop", false},
    });
    ASSERT_EQ(apps.size(), 6u);
    const InstalledApp& files = apps[0];
    EXPECT_EQ(files.revealPath, page("apps/files.desktop"));
    EXPECT_EQ(files.displayPath, page("apps/files.desktop"));
    EXPECT_EQ(files.size, 5u);
    EXPECT_GT(files.modifiedUnix, 0u);
    EXPECT_GT(files.createdUnix, 0u);
    EXPECT_TRUE(apps[1].revealPath.has_value());
    for (size_t i = 2; i < apps.size(); ++i) {
        SCOPED_TRACE(apps[i].name);
        EXPECT_FALSE(apps[i].revealPath.has_value());
        EXPECT_EQ(apps[i].displayPath, "Installed app");
        EXPECT_EQ(apps[i].size, 0u);
        EXPECT_EQ(apps[i].createdUnix, 0u);
        EXPECT_EQ(apps[i].modifiedUnix, 0u);
    }
    EXPECT_FALSE(apps[5].isFileSystem);
}

TEST(DiscoveryRecords, WrittenWithTheirKeysInOrder) {
    InstalledApp app{"org.x.A", "A", "org.x.A", false, std::nullopt, "Installed app", 0, 0, 0};
    EXPECT_EQ(write_json(std::vector<InstalledApp>{app}),
              R"([{"id":"org.x.A","name":"A","launchTarget":"org.x.A","isFileSystem":false,)"
              R"("revealPath":null,"displayPath":"Installed app","size":0,"createdUnix":0,)"
              R"("modifiedUnix":0}])");
}

// The real lister over data directories on a temporary drive, its paths in the page's form.
TEST(Lister, PrintsTheDesktopsAppsInThePagesPathForm) {
    kavo::test::TempDrive drive{u'R'};
    drive.write("home/applications/editor.desktop",
                "[Desktop Entry]\nType=Application\nName=Editor\nExec=ed\n");
    drive.write("system/applications/editor.desktop",
                "[Desktop Entry]\nType=Application\nName=Old Editor\nExec=ed\n");
    drive.write("system/applications/calc.desktop",
                "[Desktop Entry]\nType=Application\nName=calc\nExec=c\n");
    drive.write("system/applications/paint.desktop",
                "[Desktop Entry]\nType=Application\nName=Paint\nExec=p\nX-Flatpak=org.x.Paint\n");
    drive.write("system/applications/hidden.desktop",
                "[Desktop Entry]\nType=Application\nName=Hidden\nExec=h\nNoDisplay=true\n");
    setenv("XDG_DATA_HOME", drive.host_path("home").c_str(), 1);
    setenv("XDG_DATA_DIRS", drive.host_path("system").c_str(), 1);
    Result<std::vector<InstalledApp>> apps = discover_installed_apps({KAVO_LIST_APPS});
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    ASSERT_TRUE(apps) << apps.error();
    std::vector<std::tuple<std::string, std::string, bool, bool>> got;
    for (const InstalledApp& a : apps.value()) {
        got.emplace_back(a.name, a.launchTarget, a.isFileSystem, a.revealPath.has_value());
    }
    const std::string page = wide_to_utf8(drive.engine_path());
    const std::vector<std::tuple<std::string, std::string, bool, bool>> expected = {
        {"calc", page + "system\\applications\\calc.desktop", true, true},
        {"Editor", page + "home\\applications\\editor.desktop", true, true},
        {"Paint", "org.x.Paint", false, false},
    };
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace kavo::commands
