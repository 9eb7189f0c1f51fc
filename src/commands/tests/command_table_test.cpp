// The command table: names, answers and their JSON forms, threads, and absent services.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "commands/command_table.h"
#include "base/tests/fake_launcher.h"
#include "commands/host_shell_ops.h"
#include "engine_testing.h"
#include "temp_drive.h"

namespace kavo::commands {
namespace {

struct Answer {
    bool ok = false;
    std::string payload;
    std::thread::id thread;
};

// Collects one answer; waits for it by polling with a generous deadline.
class Reply {
public:
    CommandTable::Done done() {
        return [this](bool ok, std::string payload) {
            std::lock_guard lock(mutex_);
            answer_ = Answer{ok, std::move(payload), std::this_thread::get_id()};
            changed_.notify_all();
        };
    }
    std::optional<Answer> wait() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30), [this] { return answer_.has_value(); });
        return answer_;
    }
    std::optional<Answer> now() {
        std::lock_guard lock(mutex_);
        return answer_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Answer> answer_;
};

class ThrowingApps final : public InstalledApps {
public:
    Result<std::string> list_installed_apps() override { throw std::runtime_error("job lost"); }
    Result<void> launch_installed_app(const InstalledAppTarget&) override { return {}; }
    Result<void> reveal_installed_app(const std::optional<std::string>&) override { return {}; }
    Result<std::string> load_installed_app_icon_data_url(const InstalledAppTarget& app) override {
        return "data:image/png;base64," + app.launchTarget;
    }
};

// A desktop whose tray comes and goes; the other desktop commands are not reached.
class TrayDesktop final : public DesktopCommands {
public:
    bool tray = false;
    Result<bool> has_system_tray() override { return tray; }
    Result<std::string> get_desktop_settings() override { return Failure{"unused"}; }
    Result<std::string> update_desktop_settings(const DesktopSettingsUpdate&) override {
        return Failure{"unused"};
    }
    Result<void> open_full_window() override { return Failure{"unused"}; }
    Result<void> open_quick_window() override { return Failure{"unused"}; }
    Result<void> sync_window_theme(const WindowThemeRequest&) override { return Failure{"unused"}; }
    Result<void> reset_window_layout() override { return Failure{"unused"}; }
};

class Commands : public testing::Test {
protected:
    // Dispatches and answers what came back, waiting for the long commands.
    Answer call(std::string_view command, std::string_view args = "{}") {
        Reply reply;
        EXPECT_TRUE(table.dispatch(command, args, reply.done()));
        std::optional<Answer> answer = reply.wait();
        EXPECT_TRUE(answer.has_value()) << command;
        return answer.value_or(Answer{});
    }

    test::FakeLauncher launcher;
    HostShellOps shell{launcher, ""};
    ThrowingApps apps;
    CommandTable table{CommandServices{&shell, nullptr, nullptr, &apps}};
};

TEST_F(Commands, TableHoldsTheTwentySevenNamesExactly) {
    const char* names[] = {"open_file",
                           "delete_path",
                           "rename_path",
                           "list_drives",
                           "index_status",
                           "search_files",
                           "cancel_search",
                           "start_indexing",
                           "has_system_tray",
                           "reveal_in_folder",
                           "open_external_url",
                           "list_installed_apps",
                           "open_path_in_console",
                           "launch_installed_app",
                           "reveal_installed_app",
                           "get_desktop_settings",
                           "find_duplicate_groups",
                           "duplicate_scan_status",
                           "cancel_duplicate_scan",
                           "load_preview_data_url",
                           "start_native_file_drag",
                           "update_desktop_settings",
                           "open_full_window_command",
                           "open_quick_window_command",
                           "sync_window_theme_command",
                           "reset_window_layout_command",
                           "load_installed_app_icon_data_url"};
    for (const char* name : names) EXPECT_TRUE(CommandTable::has_command(name)) << name;
    for (const char* other : {"Index_Status", "index_status ", "app:version", ""}) {
        EXPECT_FALSE(CommandTable::has_command(other)) << other;
        bool answered = false;
        EXPECT_FALSE(table.dispatch(other, "{}", [&](bool, std::string) { answered = true; }));
        EXPECT_FALSE(answered);
    }
}

TEST_F(Commands, ShortCommandsAnswerOnTheCallingThreadBeforeReturning) {
    test::set_engine_last_error("");
    Reply reply;
    ASSERT_TRUE(table.dispatch("index_status", "not even json", reply.done()));
    std::optional<Answer> answer = reply.now();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->thread, std::this_thread::get_id());
    EXPECT_TRUE(answer->ok);
    EXPECT_TRUE(answer->payload.starts_with(R"({"indexing":)")) << answer->payload;
    EXPECT_TRUE(answer->payload.ends_with(R"("lastError":null})")) << answer->payload;
}

// The toolkit answers the tray query only on its own thread, the one that delivers commands.
TEST_F(Commands, SystemTrayIsAJsonBooleanAnsweredOnTheCallingThread) {
    TrayDesktop desktop;
    CommandTable with_desktop{CommandServices{&shell, &desktop}};
    for (bool tray : {false, true}) {
        desktop.tray = tray;
        Reply reply;
        ASSERT_TRUE(with_desktop.dispatch("has_system_tray", "{}", reply.done()));
        std::optional<Answer> answer = reply.now();
        ASSERT_TRUE(answer.has_value()) << tray;
        EXPECT_EQ(answer->thread, std::this_thread::get_id());
        EXPECT_TRUE(answer->ok);
        EXPECT_EQ(answer->payload, tray ? "true" : "false");
    }
}

TEST_F(Commands, FailuresArriveAsJsonStrings) {
    const Answer missing = call("rename_path", R"({"path":"T:\\x"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(
        missing.payload.starts_with("\"Invalid argument `newName` for command `rename_path`"))
        << missing.payload;
    const Answer absent = call("open_file", R"({"path":"T:\\no \"such\" file"})");
    EXPECT_FALSE(absent.ok);
    EXPECT_EQ(absent.payload, R"("File does not exist on disk.")");
}

TEST_F(Commands, WrongTypeForAnOptionalKeyDeletesNothing) {
    kavo::test::TempDrive drive(u'T');
    drive.write("keep.txt", "x");
    const Answer answer = call("delete_path", R"({"path":"T:\\keep.txt","recycleBin":"yes"})");
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.payload.find("`recycleBin`"), std::string::npos) << answer.payload;
    EXPECT_TRUE(std::filesystem::exists(drive.host_path("keep.txt")));
}

TEST_F(Commands, ValuesAreWrittenAsJson) {
    kavo::test::TempDrive drive(u'T');
    drive.write("a.png", "a");
    EXPECT_EQ(call("load_preview_data_url", R"({"path":"T:\\a.png"})").payload,
              R"("data:image/png;base64,YQ==")");
    EXPECT_EQ(call("rename_path", R"({"path":"T:\\a.png","newName":"b.png"})").payload,
              R"("T:\\b.png")");
    launcher.programs = {"gio"};
    const Answer opened = call("open_file", R"({"path":"T:\\b.png"})");
    EXPECT_TRUE(opened.ok);
    EXPECT_EQ(opened.payload, "null");
    EXPECT_EQ(call("cancel_search").payload, "true");
    EXPECT_EQ(call("cancel_duplicate_scan").payload, "false");
    EXPECT_EQ(
        call("load_installed_app_icon_data_url", R"({"launchTarget":"QQ==","isFileSystem":false})")
            .payload,
        R"("data:image/png;base64,QQ==")");
}

TEST_F(Commands, LongCommandsAnswerFromThePool) {
    const Answer query = call("search_files", R"({"query":"a\u0000b"})");
    EXPECT_FALSE(query.ok);
    EXPECT_EQ(query.payload, R"("Invalid query")");
    EXPECT_NE(query.thread, std::this_thread::get_id());
    const Answer limit = call("search_files", R"({"query":"a","limit":1.0})");
    EXPECT_FALSE(limit.ok);
    EXPECT_NE(limit.payload.find("`limit` for command `search_files`"), std::string::npos)
        << limit.payload;
    EXPECT_NE(limit.thread, std::this_thread::get_id());
}

// An opener may hold on to the call for as long as the viewer it starts stays open, and a preview
// reads and encodes up to 20 MiB: neither runs on the caller's thread (the window's).
TEST_F(Commands, LaunchesAndPreviewsAnswerFromThePool) {
    kavo::test::TempDrive drive(u'T');
    drive.write("a.png", "a");
    launcher.programs = {"gio"};
    struct Case {
        const char* command;
        const char* args;
        const char* payload;
    };
    const Case cases[] = {
        {"open_file", R"({"path":"T:\\a.png"})", "null"},
        {"reveal_in_folder", R"({"path":"T:\\a.png"})", "null"},
        {"open_external_url", R"({"url":"https://example.com/"})", "null"},
        {"launch_installed_app", R"({"launchTarget":"T:\\a.png","isFileSystem":true})", "null"},
        {"reveal_installed_app", R"({"revealPath":"T:\\a.png"})", "null"},
        {"load_preview_data_url", R"({"path":"T:\\a.png"})", R"("data:image/png;base64,YQ==")"},
    };
    for (const Case& c : cases) {
        const Answer answer = call(c.command, c.args);
        EXPECT_EQ(answer.payload, c.payload) << c.command;
        EXPECT_NE(answer.thread, std::this_thread::get_id()) << c.command;
    }
}

// A delete of a large folder runs for seconds: off the caller's thread (the window's), with the
// answers it gave there.
TEST_F(Commands, DeleteAnswersFromThePool) {
    kavo::test::TempDrive drive(u'T');
    drive.write("gone/a.txt", "a");
    drive.write("gone/b.txt", "b");
    const Answer deleted = call("delete_path", R"({"path":"T:\\gone"})");
    EXPECT_TRUE(deleted.ok);
    EXPECT_EQ(deleted.payload, "true");
    EXPECT_NE(deleted.thread, std::this_thread::get_id());
    EXPECT_FALSE(std::filesystem::exists(drive.host_path("gone")));

    const Answer nul = call("delete_path", R"({"path":"T:\\a\u0000b"})");
    EXPECT_FALSE(nul.ok);
    EXPECT_EQ(nul.payload, R"("Invalid path parameter")");
    EXPECT_NE(nul.thread, std::this_thread::get_id());

    const Answer missing = call("delete_path", R"({"path":"T:\\gone"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.payload.starts_with(R"("Delete failed: path not found.)"))
        << missing.payload;
    EXPECT_NE(missing.thread, std::this_thread::get_id());

    const Answer args = call("delete_path", "{}");
    EXPECT_FALSE(args.ok);
    EXPECT_TRUE(args.payload.starts_with("\"Invalid argument `path` for command `delete_path`"))
        << args.payload;
    EXPECT_NE(args.thread, std::this_thread::get_id());
}

TEST_F(Commands, JobThatEndsAbnormallyFailsWithTheTaskText) {
    const Answer answer = call("list_installed_apps");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.payload, R"("Installed app discovery failed: job lost")");
}

// A drag-out that ends when the test says.
class HeldDrag final : public DragOut {
public:
    std::string path;
    Ended ended;
    void start_native_file_drag(const std::string& p, Ended e) override {
        path = p;
        ended = std::move(e);
    }
};

// The drag answers when its drop ends, after dispatch has returned; its failure is a JSON string.
TEST_F(Commands, TheDragAnswersWhenItEnds) {
    HeldDrag drag;
    CommandTable with_drag{CommandServices{&shell, nullptr, &drag, nullptr}};
    for (const bool dropped : {true, false}) {
        Reply reply;
        ASSERT_TRUE(with_drag.dispatch("start_native_file_drag", R"({"path":"C:\\a b.txt"})",
                                       reply.done()));
        EXPECT_EQ(drag.path, "C:\\a b.txt");
        EXPECT_FALSE(reply.now().has_value());
        ASSERT_TRUE(drag.ended);
        drag.ended(dropped ? Result<void>{}
                           : Result<void>{Failure{"File does not exist on disk."}});
        std::optional<Answer> answer = reply.now();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->ok, dropped);
        EXPECT_EQ(answer->payload, dropped ? "null" : R"("File does not exist on disk.")");
    }
}

TEST_F(Commands, AbsentServicesFailClearlyAfterTheArguments) {
    CommandTable bare{CommandServices{&shell}};
    struct Case {
        const char* command;
        const char* args;
        const char* payload;
    };
    const Case cases[] = {
        {"get_desktop_settings", "{}", R"("Desktop commands are not configured.")"},
        {"open_quick_window_command", "{}", R"("Desktop commands are not configured.")"},
        {"has_system_tray", "{}", R"("Desktop commands are not configured.")"},
        {"update_desktop_settings", R"({"shortcut":"Alt+S"})",
         R"("Desktop commands are not configured.")"},
        {"start_native_file_drag", R"({"path":"C:\\a"})",
         R"("Native file drag is not configured.")"},
        {"reveal_installed_app", "{}", R"("Installed apps are not configured.")"},
        {"list_installed_apps", "{}", R"("Installed apps are not configured.")"},
    };
    for (const Case& c : cases) {
        Reply reply;
        ASSERT_TRUE(bare.dispatch(c.command, c.args, reply.done()));
        std::optional<Answer> answer = reply.wait();
        ASSERT_TRUE(answer.has_value()) << c.command;
        EXPECT_EQ(answer->payload, c.payload) << c.command;
    }
    Reply reply;
    bare.dispatch("update_desktop_settings", R"({"shortcutEnabled":false})", reply.done());
    EXPECT_NE(reply.wait()->payload.find("`shortcut`"), std::string::npos);
}

}  // namespace
}  // namespace kavo::commands
