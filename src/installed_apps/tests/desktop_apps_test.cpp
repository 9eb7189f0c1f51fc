// Desktop entries: the reader's rules, and which applications a set of data directories shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <tuple>

#include "installed_apps/desktop_apps.h"
#include "installed_apps/desktop_entry.h"

namespace kavo::apps {
namespace {

namespace fs = std::filesystem;

struct EntryCase {
    const char* name;
    const char* text;
    bool valid;
    const char* key;
    const char* expected;  // text(key), "-" when absent
};

class ParseEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(ParseEntry, ReadsTheMainGroupOnly) {
    const EntryCase& c = GetParam();
    const std::optional<DesktopEntry> entry = parse_desktop_entry(c.text);
    ASSERT_EQ(entry.has_value(), c.valid);
    if (!c.valid) return;
    const std::optional<std::string> value = entry->text(c.key);
    EXPECT_EQ(value.value_or("-"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseEntry,
    testing::Values(
        EntryCase{"plain", "[Desktop Entry]\nName=Files\n", true, "Name", "Files"},
        EntryCase{"blanks_around_equals", "[Desktop Entry]\nName = Files \r\n", true, "Name",
                  "Files"},
        EntryCase{"escapes", "[Desktop Entry]\nName=a\\sb\\tc\\\\d\n", true, "Name", "a b\tc\\d"},
        EntryCase{"comments_first", "# made by hand\n\n[Desktop Entry]\nName=x\n", true, "Name",
                  "x"},
        EntryCase{"localised_key_not_read", "[Desktop Entry]\nName[de]=Dateien\n", true, "Name",
                  "-"},
        EntryCase{"first_value_wins", "[Desktop Entry]\nName=one\nName=two\n", true, "Name", "one"},
        EntryCase{"other_group_ignored",
                  "[Desktop Entry]\nName=main\n[Desktop Action new]\nName=action\nIcon=a\n", true,
                  "Icon", "-"},
        EntryCase{"first_group_must_be_main", "[Other]\nName=x\n[Desktop Entry]\nName=y\n", false,
                  "", ""},
        EntryCase{"key_before_any_group", "Name=x\n[Desktop Entry]\n", false, "", ""},
        EntryCase{"line_without_equals", "[Desktop Entry]\nName\n", false, "", ""},
        EntryCase{"unclosed_group", "[Desktop Entry\nName=x\n", false, "", ""},
        EntryCase{"empty_text", "", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseEntry, ListsSplitAtUnescapedSemicolons) {
    struct Case {
        const char* value;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"GNOME;;a\\;b;KDE", {"GNOME", "a;b", "KDE"}},
        {"a\\\\;b;", {"a\\", "b"}},  // an escaped backslash, then the separator
        {"a\\\\\\;b", {"a\\;b"}},    // an escaped backslash, then an escaped separator
        {"x\\sy;\\n\\t\\r", {"x y", "\n\t\r"}},
        {"a\\qb", {"a\\qb"}},  // no escape: kept as written
        {";;", {}},
    };
    for (const Case& c : cases) {
        const auto entry =
            parse_desktop_entry(std::string("[Desktop Entry]\nOnlyShowIn=") + c.value + "\n");
        ASSERT_TRUE(entry) << c.value;
        EXPECT_EQ(entry->list("OnlyShowIn"), c.items) << c.value;
        EXPECT_TRUE(entry->list("NotShowIn").empty());
    }
}

TEST(ParseEntry, FlagsAreTrueOnlyWhenWrittenSo) {
    const auto entry = parse_desktop_entry("[Desktop Entry]\nA=true\nB=1\n");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->flag("A"));
    EXPECT_FALSE(entry->flag("B"));
    EXPECT_FALSE(entry->flag("C"));
}

// Two data directories, "home" before "system", with an executable for TryExec.
class DataDirs : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("kavo-apps-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "bin");
        tool = root / "bin" / "kavo-tool";
        std::ofstream(tool) << "#!/bin/sh\n";
        fs::permissions(tool, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(root); }

    void entry(const std::string& dir, const std::string& relative, const std::string& keys,
               const std::string& group = "[Desktop Entry]\n") {
        const fs::path file = root / dir / "applications" / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << group << keys;
    }
    std::string app(const std::string& name, const std::string& extra = "") {
        return "Type=Application\nName=" + name + "\nExec=run\n" + extra;
    }
    AppListing listing() const {
        return {{root / "home", root / "system"}, {"X-Test", "GNOME"}, (root / "bin").string()};
    }

    fs::path root;
    fs::path tool;
};

TEST_F(DataDirs, ListsWhatTheDesktopShows) {
    entry("home", "shadow.desktop", app("User Editor"));
    entry("system", "shadow.desktop", app("System Editor"));
    entry("home", "removed.desktop", app("Removed", "Hidden=true\n"));
    entry("system", "removed.desktop", app("Should Stay Removed"));
    entry("home", "vendor/nested.desktop", app("Nested"));
    entry("system", "vendor-nested.desktop", app("Flat Twin"));
    entry("home", "broken.desktop", "not a desktop entry\n", "");
    entry("system", "broken.desktop", app("Behind A Broken Entry"));
    entry("system", "plain.desktop", app("Plain"));
    entry("system", "nodisplay.desktop", app("No Display", "NoDisplay=true\n"));
    entry("system", "shown.desktop", app("Shown", "NoDisplay=false\nHidden=false\n"));
    entry("system", "tryexec-missing.desktop", app("Try Missing", "TryExec=kavo-no-such-tool\n"));
    entry("system", "tryexec-path.desktop", app("Try On Path", "TryExec=kavo-tool\n"));
    entry("system", "tryexec-absolute.desktop",
          app("Try Absolute", "TryExec=" + tool.string() + "\n"));
    entry("system", "only-gnome.desktop", app("Only GNOME", "OnlyShowIn=KDE;GNOME;\n"));
    entry("system", "only-kde.desktop", app("Only KDE", "OnlyShowIn=KDE;\n"));
    entry("system", "not-test.desktop", app("Not Test", "NotShowIn=X-Test;\n"));
    entry("system", "not-kde.desktop", app("Not KDE", "NotShowIn=KDE;\n"));
    entry("system", "link.desktop", "Type=Link\nName=Link\nURL=https://example.org\n");
    entry("system", "nameless.desktop", "Type=Application\nName= \nExec=run\n");
    entry("system", "no-exec.desktop", "Type=Application\nName=No Exec\n");
    entry("system", "dbus.desktop", "Type=Application\nName=Activated\nDBusActivatable=true\n");
    entry("system", "other-group.desktop", app("Other Group"), "[KDE Desktop Entry]\n");
    entry("system", "paint.desktop", app("Paint", "X-Flatpak=org.example.Paint\n"));
    entry("system", "bad-flatpak.desktop", app("Bad Flatpak", "X-Flatpak=--command=sh\n"));
    entry("system", "readme.txt", app("Not An Entry"));

    std::vector<ListedApp> apps = list_desktop_apps(listing());
    std::vector<std::tuple<std::string, std::string, bool>> got;
    for (const ListedApp& a : apps) {
        const std::string path =
            a.isFileSystem ? fs::path(a.path).lexically_relative(root).string() : a.path;
        got.emplace_back(a.name, path, a.isFileSystem);
    }
    std::sort(got.begin(), got.end());
    const std::vector<std::tuple<std::string, std::string, bool>> expected = {
        {"Activated", "system/applications/dbus.desktop", true},
        {"Bad Flatpak", "system/applications/bad-flatpak.desktop", true},
        {"Nested", "home/applications/vendor/nested.desktop", true},
        {"Not KDE", "system/applications/not-kde.desktop", true},
        {"Only GNOME", "system/applications/only-gnome.desktop", true},
        {"Paint", "org.example.Paint", false},
        {"Plain", "system/applications/plain.desktop", true},
        {"Shown", "system/applications/shown.desktop", true},
        {"Try Absolute", "system/applications/tryexec-absolute.desktop", true},
        {"Try On Path", "system/applications/tryexec-path.desktop", true},
        {"User Editor", "home/applications/shadow.desktop", true},
    };
    EXPECT_EQ(got, expected);
}

TEST_F(DataDirs, MissingDirectoriesListNothing) {
    AppListing none{{root / "absent"}, {}, ""};
    EXPECT_TRUE(list_desktop_apps(none).empty());
}

TEST(SortListedApps, ByNameThenPathWithoutCaseDroppingEqualPairs) {
    std::vector<ListedApp> apps = {
        {"beta", "/b", true},  {"Alpha", "/z", true}, {"alpha", "/a", true},
        {"ALPHA", "/A", true}, {"Alph", "/y", true},  {"beta", "org.x.Beta", false},
    };
    sort_listed_apps(apps);
    std::vector<std::pair<std::string, std::string>> got;
    for (const ListedApp& a : apps) got.emplace_back(a.name, a.path);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Alph", "/y"}, {"alpha", "/a"}, {"Alpha", "/z"}, {"beta", "/b"}, {"beta", "org.x.Beta"}};
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace kavo::apps
