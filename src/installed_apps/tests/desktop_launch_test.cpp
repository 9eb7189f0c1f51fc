// Exec lines taken apart as desktop entries quote them: quoting over two levels of escapes,
// field codes expanded or dropped, and the lines that cannot be launched.
#include <gtest/gtest.h>

#include "installed_apps/desktop_launch.h"

namespace kavo::apps {
namespace {

using Args = std::vector<std::string>;

TEST(ExecArguments, UnquotesAndExpandsFieldCodes) {
    const struct {
        const char* name;
        std::string keys;  // as written in the file
        Args expected;     // empty when it fails
        std::string error;
    } cases[] = {
        {"plain_words_and_runs_of_blanks", "Exec=run  a\tb\n", {"run", "a", "b"}, ""},
        {"quoted_blanks_and_escapes",
         R"(Exec="/opt/my app/run" "say \\"hi\\"" "\\$HOME" "a\\\\b" x"y z")"
         "\n",
         {"/opt/my app/run", "say \"hi\"", "$HOME", "a\\b", "xy z"},
         ""},
        {"string_escape_applies_before_splitting", "Exec=run a\\sb\n", {"run", "a", "b"}, ""},
        {"file_codes_dropped_without_a_file",
         "Exec=run %f %F %u %U %d %D %n %N %v %m --x\n",
         {"run", "--x"},
         ""},
        {"name_entry_percent_and_icon",
         "Name=Editor\nIcon=ed-icon\nExec=run --name=%c %k 100%% %i\n",
         {"run", "--name=Editor", "/apps/ed.desktop", "100%", "--icon", "ed-icon"},
         ""},
        {"icon_code_without_icon", "Exec=run %i\n", {"run"}, ""},
        {"unknown_code", "Exec=run %z\n", {}, "its Exec line holds the unknown field code %z"},
        {"unclosed_quote", "Exec=run \"a b\n", {}, "its Exec line has an unclosed quote"},
        {"only_a_field_code", "Exec=%U\n", {}, "its Exec line names no program"},
        {"no_exec",
         "DBusActivatable=true\n",
         {},
         "it has no Exec line: it is started through D-Bus activation, which needs gio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DesktopEntry> entry =
            parse_desktop_entry("[Desktop Entry]\nType=Application\n" + c.keys);
        ASSERT_TRUE(entry);
        Result<EntryLaunch> launch = entry_launch(*entry, "/apps/ed.desktop");
        if (!c.error.empty()) {
            ASSERT_FALSE(launch);
            EXPECT_EQ(launch.error(), c.error);
        } else {
            ASSERT_TRUE(launch) << launch.error();
            EXPECT_EQ(launch.value().argv, c.expected);
        }
    }
}

TEST(EntryLaunch, FolderAndTerminalFromTheEntry) {
    const std::optional<DesktopEntry> entry = parse_desktop_entry(
        "[Desktop Entry]\nType=Application\nExec=run\nPath=/srv/work\nTerminal=true\n");
    ASSERT_TRUE(entry);
    const EntryLaunch launch = entry_launch(*entry, "/apps/a.desktop").value();
    EXPECT_EQ(launch.folder, std::filesystem::path("/srv/work"));
    EXPECT_TRUE(launch.terminal);
    const EntryLaunch plain =
        entry_launch(*parse_desktop_entry("[Desktop Entry]\nExec=run\n"), "/a.desktop").value();
    EXPECT_FALSE(plain.folder);
    EXPECT_FALSE(plain.terminal);
}

}  // namespace
}  // namespace kavo::apps
