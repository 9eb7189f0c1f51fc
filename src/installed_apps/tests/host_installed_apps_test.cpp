// Launch, reveal and icons of installed applications: only discovered targets launch, each as
// one argument; the icon cache's hits, keys, failures and bound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "installed_apps/app_icons.h"
#include "base/tests/fake_launcher.h"
#include "installed_apps/host_installed_apps.h"
#include "temp_drive.h"

namespace kavo::commands {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class RecordingShell final : public ShellOps {
public:
    std::vector<fs::path> revealed;
    std::optional<std::string> failure;

    Result<void> open(const std::string&) override { return Failure{"unused"}; }
    Result<void> reveal(const fs::path& item) override {
        revealed.push_back(item);
        if (failure) return Failure{*failure};
        return {};
    }
    Result<void> open_console(const fs::path&) override { return Failure{"unused"}; }
};

class CountingRenderer final : public AppIconRenderer {
public:
    std::vector<AppIconSource> calls;
    std::optional<std::string> failure;

    Result<std::string> render_png(const AppIconSource& source) override {
        calls.push_back(source);
        if (failure) return Failure{*failure};
        return std::string("PNG") + std::to_string(calls.size());
    }
};

// A lister that prints the apps of the file "list" on the drive.
class Apps : public testing::Test {
protected:
    void SetUp() override {
        drive.write("lister.sh", "#!/bin/sh\ncat \"$1\"\n");
        fs::permissions(drive.host_path("lister.sh"), fs::perms::owner_all);
        drive.write("apps/editor.desktop", "[Desktop Entry]\n");
        drive.write("apps/doomed.desktop", "[Desktop Entry]\n");
        drive.write("list", R"([{"name":"Editor","path":")" + json_page("apps/editor.desktop") +
                                R"(","isFileSystem":true},{"name":"Doomed","path":")" +
                                json_page("apps/doomed.desktop") +
                                R"(","isFileSystem":true},{"name":"Paint","path":"org.x.Paint",)"
                                R"("isFileSystem":false}])");
    }
    std::string page(std::string_view relative) const {
        return wide_to_utf8(drive.engine_path(relative));
    }
    std::string json_page(std::string_view relative) const {
        std::string escaped;
        for (char c : page(relative)) {
            if (c == '\\') escaped.push_back('\\');
            escaped.push_back(c);
        }
        return escaped;
    }
    void discover() { ASSERT_TRUE(apps.list_installed_apps()); }

    kavo::test::TempDrive drive{u'S'};
    test::FakeLauncher launcher;
    RecordingShell shell;
    CountingRenderer renderer;
    HostInstalledApps apps{
        {drive.host_path("lister.sh").string(), drive.host_path("list").string()},
        launcher,
        shell,
        renderer};
};

struct LaunchCase {
    const char* name;
    bool discover_first;
    InstalledAppTarget target;  // paths relative to the drive, made page paths
    Args expected_argv;         // "@" stands for the native path of the target
    std::string expected_error;
};

class Launch : public Apps, public testing::WithParamInterface<LaunchCase> {};

TEST_P(Launch, StartsOnlyWhatDiscoveryListed) {
    const LaunchCase& c = GetParam();
    launcher.programs = {"gio"};
    if (c.discover_first) discover();
    fs::remove(drive.host_path("apps/doomed.desktop"));
    InstalledAppTarget target = c.target;
    if (target.isFileSystem) {
        target.launchTarget = page(target.launchTarget);
        if (target.revealPath) target.revealPath = page(*target.revealPath);
    }
    Result<void> launched = apps.launch_installed_app(target);
    if (!c.expected_error.empty()) {
        ASSERT_FALSE(launched);
        EXPECT_EQ(launched.error(), c.expected_error);
        EXPECT_TRUE(launcher.calls.empty());
        return;
    }
    ASSERT_TRUE(launched) << launched.error();
    ASSERT_EQ(launcher.calls.size(), 1u);
    Args expected = c.expected_argv;
    for (std::string& arg : expected) {
        if (arg == "@") arg = drive.host_path("apps/editor.desktop").string();
    }
    EXPECT_EQ(launcher.calls[0].argv, expected);
}

const std::string kRefused =
    "Failed to launch installed app: it is not one of the apps installed app discovery listed.";

INSTANTIATE_TEST_SUITE_P(
    Cases, Launch,
    testing::Values(
        LaunchCase{"desktop_entry",
                   true,
                   {"apps/editor.desktop", "apps/editor.desktop", true},
                   {"gio", "launch", "@"},
                   ""},
        LaunchCase{"desktop_entry_without_reveal_path",
                   true,
                   {"apps/editor.desktop", {}, true},
                   {"gio", "launch", "@"},
                   ""},
        LaunchCase{"flatpak_by_id",
                   true,
                   {"org.x.Paint", {}, false},
                   {"flatpak", "run", "org.x.Paint"},
                   ""},
        LaunchCase{"before_any_discovery", false, {"apps/editor.desktop", {}, true}, {}, kRefused},
        LaunchCase{"reveal_path_not_listed",
                   true,
                   {"apps/editor.desktop", "apps/other.desktop", true},
                   {},
                   kRefused},
        LaunchCase{"packaged_id_not_listed", true, {"--command=sh", {}, false}, {}, kRefused},
        LaunchCase{"file_listed_only_as_packaged", true, {"org.x.Paint", {}, true}, {}, kRefused},
        LaunchCase{"deleted_after_discovery",
                   true,
                   {"apps/doomed.desktop", {}, true},
                   {},
                   "Installed app path no longer exists on disk."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Apps, LauncherFailuresKeepTheirText) {
    discover();
    launcher.programs = {"gio"};
    launcher.failures["gio"] = "gio: no handler";
    launcher.failures["flatpak"] = "flatpak: not installed";
    Result<void> entry = apps.launch_installed_app({page("apps/editor.desktop"), {}, true});
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error(), "Failed to launch installed app: gio: no handler");
    Result<void> packaged = apps.launch_installed_app({"org.x.Paint", {}, false});
    ASSERT_FALSE(packaged);
    EXPECT_EQ(packaged.error(), "Failed to launch installed app: flatpak: not installed");
}

TEST_F(Apps, ARediscoveryReplacesTheLaunchableSet) {
    discover();
    drive.write("list", "[]");
    discover();
    Result<void> launched = apps.launch_installed_app({page("apps/editor.desktop"), {}, true});
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error(), kRefused);
}

// A real desktop entry of a program that records its folder and arguments, launched by the
// real launcher with gio on the PATH and without it. The PATH holds only what each case puts
// there: gio, and a terminal that records how it was asked and runs the command.
struct RealLaunchCase {
    const char* name;
    bool gio;
    bool terminal_entry;
    const char* program;                 // the entry's program; "" is the recorder
    const char* terminal;                // the terminal program on the PATH, or ""
    std::string expected_terminal_args;  // "" when no terminal is to run
    std::string expected_error;
};

class RealLaunch : public Apps, public testing::WithParamInterface<RealLaunchCase> {
protected:
    void SetUp() override {
        Apps::SetUp();
        const char* path = std::getenv("PATH");
        saved_path_ = path ? path : "";
        drive.mkdir("bin");
        drive.mkdir("work");
        executable("record.sh",
                   "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > \"" +
                       drive.host_path("record.tmp").string() + "\"\n/bin/mv \"" +
                       drive.host_path("record.tmp").string() + "\" \"" +
                       drive.host_path("record").string() + "\"\n");
    }
    void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

    void executable(const std::string& relative, const std::string& text) {
        drive.write(relative, text);
        fs::permissions(drive.host_path(relative), fs::perms::owner_all);
    }
    // The text of a file once it exists, or "" when it has not appeared within a generous wait.
    std::string eventually_read(const std::string& relative) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(drive.host_path(relative))) {
            if (std::chrono::steady_clock::now() >= deadline) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream in(drive.host_path(relative));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    PosixProcessLauncher real;
    HostInstalledApps real_apps{
        {drive.host_path("lister.sh").string(), drive.host_path("list").string()},
        real,
        shell,
        renderer};

private:
    std::string saved_path_;
};

TEST_P(RealLaunch, StartsTheEntryInItsFolderWithItsArguments) {
    const RealLaunchCase& c = GetParam();
    if (c.gio) {
        if (!fs::exists("/usr/bin/gio")) GTEST_SKIP() << "gio is not installed";
        fs::create_symlink("/usr/bin/gio", drive.host_path("bin/gio"));
    }
    if (*c.terminal) {
        executable(std::string("bin/") + c.terminal,
                   "#!/bin/sh\necho \"$@\" > \"" + drive.host_path("terminal").string() +
                       "\"\n[ \"$1\" = -e ] && shift\nexec \"$@\"\n");
    }
    drive.write("apps/editor.desktop",
                "[Desktop Entry]\nType=Application\nName=Recorder\nExec=\"" +
                    (*c.program ? std::string(c.program) : drive.host_path("record.sh").string()) +
                    "\" %U \"two words\" --name=%c\nPath=" + drive.host_path("work").string() +
                    "\nTerminal=" + (c.terminal_entry ? "true" : "false") + "\n");
    ASSERT_TRUE(real_apps.list_installed_apps());
    setenv("PATH", drive.host_path("bin").c_str(), 1);
    Result<void> launched = real_apps.launch_installed_app({page("apps/editor.desktop"), {}, true});
    if (!c.expected_error.empty()) {
        ASSERT_FALSE(launched);
        EXPECT_EQ(launched.error(), c.expected_error);
        return;
    }
    ASSERT_TRUE(launched) << launched.error();
    EXPECT_EQ(eventually_read("record"),
              drive.host_path("work").string() + "\n[two words]\n[--name=Recorder]\n");
    if (!c.expected_terminal_args.empty()) {
        EXPECT_EQ(eventually_read("terminal"), c.expected_terminal_args + " " +
                                                   drive.host_path("record.sh").string() +
                                                   " two words --name=Recorder\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealLaunch,
    testing::Values(
        RealLaunchCase{"through_gio", true, false, "", "", "", ""},
        RealLaunchCase{"without_gio", false, false, "", "", "", ""},
        RealLaunchCase{"through_gio_in_a_terminal", true, true, "", "xterm", "-e", ""},
        RealLaunchCase{"without_gio_in_a_known_terminal", false, true, "", "xterm", "-e", ""},
        RealLaunchCase{"without_gio_in_the_systems_terminal", false, true, "",
                       "x-terminal-emulator", "-e", ""},
        RealLaunchCase{"without_gio_or_a_terminal", false, true, "", "", "",
                       "Failed to launch installed app: it runs in a terminal, and no terminal "
                       "program was found (x-terminal-emulator, or one such as xterm, "
                       "gnome-terminal or konsole)"},
        RealLaunchCase{"without_gio_a_missing_program_is_named", false, false,
                       "kavo-no-such-program", "", "",
                       "Failed to launch installed app: kavo-no-such-program: No such file or "
                       "directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Apps, RevealChecksThenShowsTheTrimmedPath) {
    const struct {
        std::optional<std::string> path;
        std::string expected_error;
    } cases[] = {
        {std::nullopt, "This installed app does not expose a file location."},
        {" \t ", "This installed app does not expose a file location."},
        {page("apps/gone.desktop"), "Installed app location no longer exists on disk."},
        {"  " + page("apps/editor.desktop") + " ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.value_or("(none)"));
        shell.revealed.clear();
        Result<void> shown = apps.reveal_installed_app(c.path);
        if (!c.expected_error.empty()) {
            ASSERT_FALSE(shown);
            EXPECT_EQ(shown.error(), c.expected_error);
            EXPECT_TRUE(shell.revealed.empty());
        } else {
            ASSERT_TRUE(shown) << shown.error();
            EXPECT_EQ(shell.revealed,
                      std::vector<fs::path>{drive.host_path("apps/editor.desktop")});
        }
    }
    shell.failure = "no file manager";
    Result<void> failed = apps.reveal_installed_app(page("apps/editor.desktop"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Failed to reveal the installed app location: no file manager");
}

TEST_F(Apps, IconsAreCachedPerSourceWithoutCase) {
    const InstalledAppTarget editor{page("apps/editor.desktop"), page("apps/editor.desktop"), true};
    Result<std::string> first = apps.load_installed_app_icon_data_url(editor);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first.value(), "data:image/png;base64,UE5HMQ==");
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_FALSE(renderer.calls[0].packaged);
    EXPECT_EQ(renderer.calls[0].entry, drive.host_path("apps/editor.desktop"));

    InstalledAppTarget shouted = editor;
    for (char& c : *shouted.revealPath) c = static_cast<char>(std::toupper(c));
    shouted.launchTarget = "ignored while a reveal path is given";
    EXPECT_EQ(apps.load_installed_app_icon_data_url(shouted).value(), first.value());
    EXPECT_EQ(renderer.calls.size(), 1u);

    // A packaged app is drawn from its id whatever reveal path it is sent with.
    Result<std::string> paint =
        apps.load_installed_app_icon_data_url({"org.x.Paint", page("apps/editor.desktop"), false});
    ASSERT_TRUE(paint);
    ASSERT_EQ(renderer.calls.size(), 2u);
    EXPECT_TRUE(renderer.calls[1].packaged);
    EXPECT_EQ(renderer.calls[1].app_id, "org.x.Paint");
    EXPECT_NE(paint.value(), first.value());

    // Without a reveal path the launch target is the source.
    ASSERT_TRUE(apps.load_installed_app_icon_data_url({page("apps/doomed.desktop"), {}, true}));
    ASSERT_EQ(renderer.calls.size(), 3u);
    EXPECT_EQ(renderer.calls[2].entry, drive.host_path("apps/doomed.desktop"));
}

TEST(InstalledAppIcons, FailuresAreNotCached) {
    CountingRenderer renderer;
    InstalledAppIcons icons(renderer);
    renderer.failure = "Failed to render the installed app icon: none";
    const InstalledAppTarget app{"org.x.A", {}, false};
    Result<std::string> failed = icons.load_installed_app_icon_data_url(app);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Failed to render the installed app icon: none");
    renderer.failure.reset();
    EXPECT_TRUE(icons.load_installed_app_icon_data_url(app));
    EXPECT_TRUE(icons.load_installed_app_icon_data_url(app));
    EXPECT_EQ(renderer.calls.size(), 2u);
}

TEST(InstalledAppIcons, TheLeastRecentlyUsedMakesRoomAtTheBound) {
    CountingRenderer renderer;
    InstalledAppIcons icons(renderer, 2);
    auto load = [&](const char* id) {
        return icons.load_installed_app_icon_data_url({id, {}, false}).value();
    };
    const std::string a = load("a");
    load("b");
    EXPECT_EQ(load("a"), a);  // a is now the most recent
    load("c");                // b makes room
    EXPECT_EQ(renderer.calls.size(), 3u);
    EXPECT_EQ(load("a"), a);
    EXPECT_EQ(renderer.calls.size(), 3u);
    load("b");
    EXPECT_EQ(renderer.calls.size(), 4u);
}

TEST(InstalledAppIcons, APathOnNoDriveIsNoShellItem) {
    CountingRenderer renderer;
    InstalledAppIcons icons(renderer);
    Result<std::string> icon =
        icons.load_installed_app_icon_data_url({"relative.desktop", {}, true});
    ASSERT_FALSE(icon);
    EXPECT_TRUE(icon.error().starts_with("Failed to access the installed app shell item: "));
    EXPECT_TRUE(renderer.calls.empty());
}

}  // namespace
}  // namespace kavo::commands
