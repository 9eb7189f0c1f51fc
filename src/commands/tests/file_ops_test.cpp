// Rename, open, reveal, console and links, on a temporary drive and through a fake launcher.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "base/tests/fake_launcher.h"
#include "commands/file_ops.h"
#include "commands/host_shell_ops.h"
#include "temp_drive.h"

namespace kavo::commands {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class FileOps : public testing::Test {
protected:
    void SetUp() override {
        drive.write("docs/a.txt", "a");
        drive.write("docs/b.txt", "b");
        drive.mkdir("docs/sub");
    }
    std::string page(std::string_view relative = "") const {
        return wide_to_utf8(drive.engine_path(relative));
    }
    std::string native(std::string_view relative = "") const {
        return drive.host_path(relative).string();
    }

    kavo::test::TempDrive drive{u'T'};
    test::FakeLauncher launcher;
    HostShellOps shell{launcher, ""};
};

struct RenameCase {
    const char* name;
    const char* path;  // relative to the drive; "" is its root
    std::string new_name;
    std::string expected;  // the answer's relative path, or "error: " and the message
};

class Rename : public FileOps, public testing::WithParamInterface<RenameCase> {};

TEST_P(Rename, ChecksInOrderAndNeverReplaces) {
    const RenameCase& c = GetParam();
    const std::string path = c.path == std::string("-") ? page("docs/gone.txt") : page(c.path);
    Result<std::string> renamed = rename_path(path, c.new_name);
    if (c.expected.starts_with("error: ")) {
        ASSERT_FALSE(renamed.ok()) << renamed.value();
        EXPECT_EQ(renamed.error(), c.expected.substr(7));
        EXPECT_TRUE(fs::exists(drive.host_path("docs/a.txt")));
        EXPECT_TRUE(fs::exists(drive.host_path("docs/b.txt")));
        return;
    }
    ASSERT_TRUE(renamed.ok()) << renamed.error();
    EXPECT_EQ(renamed.value(), page(c.expected));
    EXPECT_TRUE(fs::exists(drive.host_path(c.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rename,
    testing::Values(
        RenameCase{"trims_blanks", "docs/a.txt", "  c.txt \t", "docs/c.txt"},
        RenameCase{"folder", "docs/sub", "inner", "docs/inner"},
        RenameCase{"same_name_keeps_path", "docs/a.txt", "a.txt", "docs/a.txt"},
        RenameCase{"target_exists", "docs/a.txt", "b.txt",
                   "error: An item with that name already exists."},
        RenameCase{"backslash", "docs/a.txt", "x\\y",
                   "error: Name must not include path separators."},
        RenameCase{"slash", "docs/a.txt", "x/y", "error: Name must not include path separators."},
        RenameCase{"blanks_only", "docs/a.txt", "  ", "error: Name cannot be empty."},
        RenameCase{"missing_path_checked_first", "-", " ", "error: File does not exist on disk."},
        RenameCase{"drive_root", "", "x", "error: Failed to resolve the parent directory."},
        RenameCase{"nul_in_name", "docs/a.txt", std::string("c\0d", 3),
                   "error: Failed to rename item: Invalid argument"}),
    [](const testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

TEST_F(FileOps, PathHoldingNulCountsAsAbsent) {
    const std::string path = page("docs/a.txt") + std::string("\0x", 2);
    EXPECT_EQ(rename_path(path, "c.txt").error(), "File does not exist on disk.");
    EXPECT_EQ(open_file(shell, path).error(), "File does not exist on disk.");
    EXPECT_EQ(open_path_in_console(shell, path).error(), "Path does not exist on disk.");
    EXPECT_TRUE(launcher.calls.empty());
}

// Waits for the opener's failure, but no longer than the hand-over wait.
TEST_F(FileOps, OpenHandsTheNativePathToGioAndWaits) {
    launcher.programs = {"gio", "xdg-open"};
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(open_file(shell, page("docs/a.txt")).ok());
    const auto after = std::chrono::steady_clock::now();
    EXPECT_GE(launcher.calls.at(0).deadline.value(), before + kHandOverWait);
    EXPECT_LE(launcher.calls.at(0).deadline.value(), after + kHandOverWait);
    ASSERT_TRUE(open_file(shell, page("docs/sub")).ok());
    ASSERT_EQ(launcher.calls.size(), 2u);
    EXPECT_EQ(launcher.calls[0].argv, (Args{"gio", "open", native("docs/a.txt")}));
    EXPECT_FALSE(launcher.calls[0].folder.has_value());
    EXPECT_EQ(launcher.calls[1].argv, (Args{"gio", "open", native("docs/sub")}));
}

TEST_F(FileOps, OpenFallsBackToXdgOpenAndReportsItsFailure) {
    launcher.programs = {"xdg-open"};
    launcher.failures["xdg-open"] = "no method available for opening it";
    Result<void> opened = open_file(shell, page("docs/a.txt"));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), "Failed to open file: no method available for opening it");
    EXPECT_EQ(launcher.calls.at(0).argv, (Args{"xdg-open", native("docs/a.txt")}));
}

TEST_F(FileOps, OpenOfAJustDeletedPathNeverCallsTheOpener) {
    launcher.programs = {"gio"};
    fs::remove(drive.host_path("docs/a.txt"));
    EXPECT_EQ(open_file(shell, page("docs/a.txt")).error(), "File does not exist on disk.");
    EXPECT_EQ(reveal_in_folder(shell, page("docs/a.txt")).error(), "File does not exist on disk.");
    EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(FileOps, RevealAsksTheFileManagerWithAnEncodedUri) {
    drive.write("docs/it's, odd.txt", "x");
    launcher.programs = {"gdbus", "gio"};
    ASSERT_TRUE(reveal_in_folder(shell, page("docs/it's, odd.txt")).ok());
    ASSERT_EQ(launcher.calls.size(), 1u);
    const std::string uri = file_uri(drive.host_path("docs/it's, odd.txt"));
    EXPECT_TRUE(uri.ends_with("/docs/it%27s%2C%20odd.txt")) << uri;
    EXPECT_EQ(launcher.calls[0].argv,
              (Args{"gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1",
                    "--object-path", "/org/freedesktop/FileManager1", "--method",
                    "org.freedesktop.FileManager1.ShowItems", "['" + uri + "']", "''"}));
}

TEST_F(FileOps, RevealWithoutFileManagerOpensTheFolder) {
    launcher.programs = {"gdbus", "gio"};
    launcher.failures["gdbus"] = "The name org.freedesktop.FileManager1 was not provided";
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(reveal_in_folder(shell, page("docs/a.txt")).ok());
    const auto after = std::chrono::steady_clock::now();
    ASSERT_EQ(launcher.calls.size(), 2u);
    EXPECT_TRUE(launcher.calls[0].asked);
    EXPECT_EQ(launcher.calls[1].argv, (Args{"gio", "open", native("docs")}));
    EXPECT_FALSE(launcher.calls[1].asked);
    // One wait for the whole reveal, the fallback included; the file manager is given part.
    const auto asked_by = launcher.calls[0].deadline.value();
    const auto opened_by = launcher.calls[1].deadline.value();
    EXPECT_EQ(opened_by - asked_by, kHandOverWait - kFileManagerAnswerWait);
    EXPECT_GE(opened_by, before + kHandOverWait);
    EXPECT_LE(opened_by, after + kHandOverWait);
}

TEST_F(FileOps, RevealThroughDbusSendWhenNoGdbus) {
    launcher.programs = {"dbus-send"};
    ASSERT_TRUE(reveal_in_folder(shell, page("docs/a.txt")).ok());
    EXPECT_EQ(
        launcher.calls.at(0).argv,
        (Args{"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
              "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
              "array:string:" + file_uri(drive.host_path("docs/a.txt")), "string:"}));
}

TEST_F(FileOps, RevealFailureCarriesTheFallbacksText) {
    launcher.programs = {"gio"};
    launcher.failures["gio"] = "no handler";
    EXPECT_EQ(reveal_in_folder(shell, page("docs/a.txt")).error(),
              "Failed to reveal file in folder: no handler");
}

TEST_F(FileOps, ConsoleStartsTheTerminalInTheFolderWithoutWaiting) {
    launcher.programs = {"x-terminal-emulator"};
    ASSERT_TRUE(open_path_in_console(shell, page("docs/a.txt")).ok());
    ASSERT_TRUE(open_path_in_console(shell, page("docs/sub")).ok());
    ASSERT_EQ(launcher.calls.size(), 2u);
    EXPECT_EQ(launcher.calls[0].argv, (Args{"x-terminal-emulator"}));
    EXPECT_EQ(launcher.calls[0].folder, drive.host_path("docs"));
    EXPECT_EQ(launcher.calls[1].folder, drive.host_path("docs/sub"));
}

TEST_F(FileOps, ConsolePrefersTheUsersTerminal) {
    HostShellOps own{launcher, "my-term"};
    launcher.programs = {"my-term", "x-terminal-emulator"};
    ASSERT_TRUE(open_path_in_console(own, page("docs")).ok());
    EXPECT_EQ(launcher.calls.at(0).argv, (Args{"my-term"}));
}

TEST_F(FileOps, ConsoleFailures) {
    EXPECT_EQ(open_path_in_console(shell, page("docs/gone")).error(),
              "Path does not exist on disk.");
    const Result<void> none = open_path_in_console(shell, page("docs"));
    ASSERT_FALSE(none.ok());
    EXPECT_TRUE(none.error().starts_with("Failed to open a console for the selected path: "))
        << none.error();
    launcher.programs = {"x-terminal-emulator"};
    launcher.failures["x-terminal-emulator"] = "Permission denied";
    EXPECT_EQ(open_path_in_console(shell, page("docs")).error(),
              "Failed to open a console for the selected path: Permission denied");
}

TEST_F(FileOps, ExternalLinksAreLimitedToWebMailAndPhone) {
    launcher.programs = {"gio"};
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/a?b=c", true},
        {"http://example.org", true},
        {"HTTPS://example.org", true},
        {"mailto:ana@example.org", true},
        {"tel:+123", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"-x", false},
        {"example.org", false},
        {std::string("https://a\0b", 11), false},
    };
    for (const Case& c : cases) {
        launcher.calls.clear();
        const Result<void> opened = open_external_url(shell, c.url);
        EXPECT_EQ(opened.ok(), c.opened) << c.url;
        if (c.opened) {
            ASSERT_EQ(launcher.calls.size(), 1u);
            EXPECT_EQ(launcher.calls[0].argv, (Args{"gio", "open", c.url}));
        } else {
            EXPECT_TRUE(launcher.calls.empty()) << c.url;
            EXPECT_TRUE(opened.error().starts_with("Failed to open link: ")) << opened.error();
        }
    }
    launcher.failures["gio"] = "no browser";
    EXPECT_EQ(open_external_url(shell, "https://example.org").error(),
              "Failed to open link: no browser");
}

}  // namespace
}  // namespace kavo::commands
