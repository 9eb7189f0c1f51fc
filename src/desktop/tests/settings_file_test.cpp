/*
 * Tests loading and saving the desktop settings file through a fake app whose data folder is a
 * fresh temporary folder for each test. Loading is checked for missing, malformed, non-UTF-8 and
 * non-regular files, and for the exact log line each failure writes. Saving is checked for the
 * exact pretty JSON, for keeping the old file when a write fails, for writing through symbolic
 * links, for keeping the file's mode, and for leaving a whole file when the writer is killed. The
 * runtime state's lock fallbacks are checked at the end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <thread>

#include "desktop/settings_file.h"
#include "desktop/tests/fake_app.h"

namespace kavo::desktop {

// Lets gtest print DesktopSettings in failure messages as its four fields in declaration order.
void PrintTo(const DesktopSettings& s, std::ostream* os) {
    *os << "{" << s.backgroundModeEnabled << "," << s.shortcutEnabled << ",\"" << s.shortcut
        << "\"," << s.rememberWindowBounds << "}";
}

namespace {

// The settings tests' app: the shared fake plus direct access to the file.
class FakeApp : public test::FakeApp {
public:
    std::filesystem::path file() const { return settings_file(); }
    void write_file(const std::string& text) {
        std::filesystem::create_directories(file().parent_path());
        // Binary mode keeps the bytes as given, so a test can write invalid UTF-8 or an empty
        // file.
        std::ofstream(file(), std::ios::binary) << text;
    }
    std::string read_file() const {
        std::ifstream in(file(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // A second name for the base's resolver_error; writing to it sets the base field.
    std::optional<std::string>& resolver_error_ = resolver_error;
};

struct Loaded {
    PersistedDesktopState state;
    std::string log;
};

// Captures stderr around the load, since failures reach only the log.
Loaded load_with(FakeApp& app) {
    ::testing::internal::CaptureStderr();
    PersistedDesktopState state = load_desktop_settings(app);
    return {std::move(state), ::testing::internal::GetCapturedStderr()};
}

// The defaults as constructed, with the shortcut text Alt+Shift+S as it stands (see the compact
// JSON test below).
const DesktopSettings kDefaults{};
// The defaults once read from a file: the shortcut in its canonical text.
const DesktopSettings kReadDefaults{true, true, "shift+alt+KeyS", true};

TEST(LoadDesktopSettings, MissingFileGivesDefaultsSilently) {
    FakeApp app;
    const Loaded loaded = load_with(app);
    EXPECT_EQ(loaded.state.settings, kDefaults);
    EXPECT_FALSE(loaded.state.lastFullWindowLayout);
    EXPECT_FALSE(loaded.state.lastWindowMode);
    EXPECT_EQ(loaded.log, "");
}

TEST(LoadDesktopSettings, FilesAndWhatTheyYield) {
    struct Case {
        const char* name;
        std::string file;
        DesktopSettings settings;
        std::optional<FullWindowLayoutSnapshot> layout;
        std::optional<WindowMode> mode;
        bool logs_parse_failure;
    };
    const DesktopSettings keep_flags{true, false, "Alt+Shift+S", false};
    const std::string dup = R"({"shortcutEnabled":false,"shortcutEnabled":true})";
    // In some rows the full form fails in a way the bare form accepts, such as a layout without
    // maximized or the mode Quick with a capital. These log nothing and keep the bare reading,
    // with every field defaulted, since unknown top-level keys are ignored. A width of zero keeps
    // the mode but drops the layout, and the array form with a width of 300 gives 600. Empty text,
    // non-JSON, null, a number, trailing text, duplicate keys, a null bool and a five-element
    // array fail both forms and log.
    const Case cases[] = {
        {"bare all off with alt+space",
         R"({"backgroundModeEnabled":false,"shortcutEnabled":false,"shortcut":"Alt+Space","rememberWindowBounds":false})",
         kDefaults, std::nullopt, std::nullopt, false},
        {"bare background on with alt+space",
         R"({"backgroundModeEnabled":true,"shortcutEnabled":false,"shortcut":"Alt+Space","rememberWindowBounds":false})",
         keep_flags, std::nullopt, std::nullopt, false},
        {"shortcut with blanks",
         R"({"settings":{"shortcut":"  Ctrl+K "}})",
         {true, true, "control+KeyK", true},
         std::nullopt,
         std::nullopt,
         false},
        {"unparsable shortcut", R"({"settings":{"shortcut":"Ctrl+Nope"}})", kDefaults, std::nullopt,
         std::nullopt, false},
        {"width zero",
         R"({"settings":{},"lastFullWindowLayout":{"x":1,"y":2,"width":0,"height":500,"maximized":false},"lastWindowMode":"quick"})",
         kReadDefaults, std::nullopt, WindowMode::quick, false},
        {"small width grows",
         R"({"settings":[],"lastFullWindowLayout":[-5,7,300,900,true],"lastWindowMode":{"full":null}})",
         kReadDefaults, FullWindowLayoutSnapshot{-5, 7, 600, 900, true}, WindowMode::full, false},
        {"snapshot lacks a field",
         R"({"settings":{"shortcutEnabled":false},"lastFullWindowLayout":{"x":1,"y":2,"width":900,"height":500}})",
         kReadDefaults, std::nullopt, std::nullopt, false},
        {"mode with a capital",
         R"({"settings":{"rememberWindowBounds":false},"lastWindowMode":"Quick"})", kReadDefaults,
         std::nullopt, std::nullopt, false},
        {"unknown keys anywhere",
         R"({"x":1,"settings":{"y":[1],"backgroundModeEnabled":false},"lastWindowMode":"full"})",
         {false, true, "shift+alt+KeyS", true},
         std::nullopt,
         WindowMode::full,
         false},
        {"array form",
         R"([[false,true,"F5"],null,"quick"])",
         {false, true, "F5", true},
         std::nullopt,
         WindowMode::quick,
         false},
        {"empty", "", kDefaults, std::nullopt, std::nullopt, true},
        {"not json", "settings?", kDefaults, std::nullopt, std::nullopt, true},
        {"null", "null", kDefaults, std::nullopt, std::nullopt, true},
        {"number", "42", kDefaults, std::nullopt, std::nullopt, true},
        {"trailing text", R"({"settings":{}} x)", kDefaults, std::nullopt, std::nullopt, true},
        {"duplicate field", dup, kDefaults, std::nullopt, std::nullopt, true},
        {"duplicate key under settings",
         R"({"settings":{"shortcutEnabled":false,"shortcutEnabled":true}})", kDefaults,
         std::nullopt, std::nullopt, true},
        {"null where a bool is", R"({"shortcutEnabled":null})", kDefaults, std::nullopt,
         std::nullopt, true},
        {"too long an array", R"([true,true,"F5",true,1])", kDefaults, std::nullopt, std::nullopt,
         true},
    };
    // Each case gets a new app, whose constructor clears the folder, so no file carries over from
    // one case to the next.
    for (const Case& c : cases) {
        FakeApp app;
        app.write_file(c.file);
        const Loaded loaded = load_with(app);
        EXPECT_EQ(loaded.state.settings, c.settings) << c.name;
        EXPECT_EQ(loaded.state.lastFullWindowLayout, c.layout) << c.name;
        EXPECT_EQ(loaded.state.lastWindowMode, c.mode) << c.name;
        // rfind at position 0 checks that the log starts with the parse-failure prefix; the fault
        // text itself is checked in the next test.
        if (c.logs_parse_failure)
            EXPECT_EQ(loaded.log.rfind("KavoSearch desktop action failed while trying to parse the "
                                       "desktop settings file: ",
                                       0),
                      0u)
                << c.name << ": " << loaded.log;
        else
            EXPECT_EQ(loaded.log, "") << c.name;
    }
}

TEST(LoadDesktopSettings, ParseFailureLinesNameTheFullFormsFault) {
    struct Case {
        std::string file;
        std::string fault;
    };
    // Each file fails as a bare settings record too, through a bad top-level settings key.
    const std::string bad_bare = R"(,"shortcut":[])";
    const Case cases[] = {
        {"42", "invalid type: integer `42`, expected struct PersistedDesktopState"},
        {"[null]", "invalid type for settings: null, expected struct DesktopSettings"},
        {"[5]", "invalid type: integer `5`, expected struct DesktopSettings"},
        {R"([true,true,"F5",true,1])",
         "invalid length 5 for struct PersistedDesktopState, expected 3 fields"},
        {R"({"shortcutEnabled":null})", "missing field `settings`"},
        {R"({"settings":{"shortcut":5})" + bad_bare + "}",
         "invalid type for shortcut: integer `5`, expected a string"},
        {R"({"settings":{},"lastFullWindowLayout":[1,2,3,4])" + bad_bare + "}",
         "invalid length 4 for struct FullWindowLayoutSnapshot, expected 5 fields"},
        {R"({"settings":{},"lastFullWindowLayout":{"x":1.5,"y":2,"width":3,"height":4,"maximized":true})" +
             bad_bare + "}",
         "invalid type for x: number `1.5`, expected an integer"},
        {R"({"settings":{},"lastFullWindowLayout":{"x":1,"y":2,"width":-3,"height":4,"maximized":true})" +
             bad_bare + "}",
         "invalid value for width: out of range"},
        {R"({"settings":{},"lastWindowMode":5)" + bad_bare + "}",
         "unknown variant for WindowMode, expected `full` or `quick`"},
    };
    // The whole line is compared, so the prefix, the full form's fault and the final newline must
    // all match.
    for (const Case& c : cases) {
        FakeApp app;
        app.write_file(c.file);
        EXPECT_EQ(load_with(app).log,
                  "KavoSearch desktop action failed while trying to parse the desktop settings "
                  "file: " +
                      c.fault + "\n")
            << c.file;
    }
}

TEST(LoadDesktopSettings, NonUtf8IsAReadFailure) {
    FakeApp app;
    // The byte 0xFF never occurs in UTF-8, so the file fails the UTF-8 check before any JSON
    // parsing, and the log names the read action.
    app.write_file("{\"settings\":{\"shortcut\":\"\xff\"}}");
    const Loaded loaded = load_with(app);
    EXPECT_EQ(loaded.state.settings, kDefaults);
    EXPECT_NE(loaded.log.find("trying to read the desktop settings file: "), std::string::npos);
}

// A pipe in the file's place, also at the end of a link, is refused without waiting for a writer;
// were the load to wait, the test lets it go by opening the pipe, and fails.
TEST(LoadDesktopSettings, AFileThatIsNoRegularFileGivesDefaultsAtOnce) {
    // Covers both a pipe in the file's place and a link to a pipe beside it.
    for (const bool through_link : {false, true}) {
        SCOPED_TRACE(through_link ? "through a link" : "in place");
        FakeApp app;
        std::filesystem::create_directories(app.file().parent_path());
        const std::filesystem::path fifo =
            through_link ? app.file().parent_path() / "pipe" : app.file();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        if (through_link) std::filesystem::create_symlink("pipe", app.file());

        // The load runs on its own thread, so the test can notice it blocking instead of hanging
        // itself.
        std::packaged_task<Loaded()> task([&app] { return load_with(app); });
        std::future<Loaded> result = task.get_future();
        std::thread loader(std::move(task));
        // Ten seconds is the bound for counting as at once; a load that returns earlier passes.
        const bool at_once = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!at_once) {
            // Opening for writing without blocking succeeds only while a reader waits, and it lets
            // that reader's open return. Closing it at once gives the reader end of file.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) ::close(writer);
        }
        // Joined in both outcomes, so the result is ready before get is called.
        loader.join();
        const Loaded loaded = result.get();
        EXPECT_TRUE(at_once) << "the load waited on the pipe";
        EXPECT_EQ(loaded.state.settings, kDefaults);
        EXPECT_EQ(loaded.log,
                  "KavoSearch desktop action failed while trying to read the desktop settings "
                  "file: Not a regular file\n");
    }
}

TEST(LoadDesktopSettings, ResolverFailureIsLogged) {
    FakeApp app;
    // Makes app_data_folder fail, so the load stops at resolving the path.
    app.resolver_error_ = "no home folder";
    const Loaded loaded = load_with(app);
    EXPECT_EQ(loaded.log,
              "KavoSearch desktop action failed while trying to resolve the desktop "
              "settings file: no home folder\n");
}

TEST(PersistDesktopState, WritesThePrettyFormExactly) {
    FakeApp app;
    app.desktop_state().current_settings.replace({true, false, "shift+alt+KeyS", true});
    app.desktop_state().live_full_window_layout.replace(
        FullWindowLayoutSnapshot{-8, 20, 1200, 800, false});
    set_window_mode(app, WindowMode::quick);
    ASSERT_TRUE(persist_desktop_state(app).ok());
    // Two-space indentation, keys in declaration order and no final newline, all matched byte for
    // byte.
    EXPECT_EQ(app.read_file(), R"({
  "settings": {
    "backgroundModeEnabled": true,
    "shortcutEnabled": false,
    "shortcut": "shift+alt+KeyS",
    "rememberWindowBounds": true
  },
  "lastFullWindowLayout": {
    "x": -8,
    "y": 20,
    "width": 1200,
    "height": 800,
    "maximized": false
  },
  "lastWindowMode": "quick"
})");
    const Loaded back = load_with(app);
    EXPECT_EQ(back.state.settings.shortcutEnabled, false);
    EXPECT_EQ(back.state.lastFullWindowLayout,
              (FullWindowLayoutSnapshot{-8, 20, 1200, 800, false}));
    // No temporary file named after the settings file is left beside it after a successful write.
    EXPECT_FALSE(std::filesystem::exists(app.file().string() + ".tmp"));
}

TEST(PersistDesktopState, NoLayoutIsNull) {
    FakeApp app;
    // A fresh state has no live layout, so the layout is written as null and the mode as full.
    ASSERT_TRUE(persist_desktop_state(app).ok());
    EXPECT_NE(
        app.read_file().find("\"lastFullWindowLayout\": null,\n  \"lastWindowMode\": \"full\"\n}"),
        std::string::npos);
}

TEST(PersistDesktopState, FailedWriteKeepsTheOldFile) {
    FakeApp app;
    app.write_file("{\"settings\":{}}");
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directories(app.file().string() + ".tmp/x");
    // The temporary file cannot be made, so the write fails before the settings file is replaced.
    EXPECT_FALSE(persist_desktop_state(app).ok());
    EXPECT_EQ(app.read_file(), "{\"settings\":{}}");
}

std::vector<std::string> entries_of(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so the comparison does not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

// A second filesystem for the link's target when there is one, so that a temporary file made
// beside the link instead of beside its target could not be renamed onto it.
std::filesystem::path dotfiles_folder(const std::filesystem::path& beside) {
    struct stat shm {
    }, here{};
    // /dev/shm is chosen only when both stats work and the devices differ; otherwise the target's
    // folder is made beside the link.
    const std::filesystem::path folder = ::stat("/dev/shm", &shm) == 0 &&
                                                 ::stat(beside.c_str(), &here) == 0 &&
                                                 shm.st_dev != here.st_dev
                                             ? std::filesystem::path("/dev/shm")
                                             : beside;
    // The process id keeps concurrent test runs from sharing a folder.
    return folder / ("kavo-dotfiles-" + std::to_string(::getpid()));
}

TEST(PersistDesktopState, WritesThroughLinksToTheirTarget) {
    struct Case {
        const char* name;
        bool target_exists;
        bool two_links;  // settings file -> a relative link beside the target -> the target
    };
    const Case cases[] = {
        {"absolute link", true, false},
        {"chain of a relative link", true, true},
        {"link to a file not made yet", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeApp app;
        const std::filesystem::path folder = app.file().parent_path();
        std::filesystem::create_directories(folder);
        const std::filesystem::path dotfiles = dotfiles_folder(folder);
        std::filesystem::create_directories(dotfiles);
        const std::filesystem::path target = dotfiles / "kavo.json";
        if (c.target_exists) std::ofstream(target) << "{}";
        // With two links, the chain runs from the settings file to the absolute path of current,
        // and from there to the relative kavo.json beside it.
        const std::filesystem::path first = c.two_links ? dotfiles / "current" : target;
        if (c.two_links) std::filesystem::create_symlink("kavo.json", first);
        std::filesystem::create_symlink(first, app.file());
        app.desktop_state().current_settings.replace({false, true, "shift+alt+KeyS", true});

        // On failure, a second call supplies the error text for the message.
        ASSERT_TRUE(persist_desktop_state(app).ok()) << persist_desktop_state(app).error();
        // The link itself must survive the write and still point where it did. The new content
        // lands in the target, as the load through the link shows.
        EXPECT_TRUE(std::filesystem::is_symlink(app.file()));
        EXPECT_EQ(std::filesystem::read_symlink(app.file()), first);
        EXPECT_FALSE(load_with(app).state.settings.backgroundModeEnabled);
        // Only the link stays in the settings folder, and no temporary file is left beside the
        // target.
        EXPECT_EQ(entries_of(folder), std::vector<std::string>{kSettingsFileName});
        EXPECT_EQ(entries_of(dotfiles), c.two_links
                                            ? (std::vector<std::string>{"current", "kavo.json"})
                                            : std::vector<std::string>{"kavo.json"});
        // The target folder may lie under /dev/shm, outside the folder the fake app removes.
        std::filesystem::remove_all(dotfiles);
    }
}

TEST(PersistDesktopState, KeepsTheFilesMode) {
    // A fixed umask makes the mode of a new file known: 0666 with 022 masked out is 0644.
    const mode_t old_mask = ::umask(022);
    // 0444 checks that even a read-only file is replaced and stays read-only.
    for (const mode_t mode : {0600, 0444, 0640}) {
        SCOPED_TRACE(mode);
        FakeApp app;
        app.write_file("{}");
        ASSERT_EQ(::chmod(app.file().c_str(), mode), 0);
        ASSERT_TRUE(persist_desktop_state(app).ok());
        struct stat st {};
        ASSERT_EQ(::stat(app.file().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_NE(app.read_file(), "{}");
    }
    FakeApp fresh;
    ASSERT_TRUE(persist_desktop_state(fresh).ok());
    struct stat st {};
    ASSERT_EQ(::stat(fresh.file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "a new file gets the usual mode";
    ::umask(old_mask);
}

// A child writes the file over and over and is killed at a random moment; every time, what it
// leaves is one of the two states it wrote, whole.
TEST(PersistDesktopState, AKillDuringAWriteLeavesAValidFile) {
    FakeApp app;
    const DesktopSettings states[] = {{true, true, "shift+alt+KeyS", true},
                                      {false, false, "control+KeyK", false}};
    // Seeded randomly, so each run kills at different moments; a failure names the kill round.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> microseconds(0, 3000);
    for (int kill = 0; kill < 30; ++kill) {
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // In the child, the two states are written in turn forever, with a signal sent once after
        // the first write completes. _exit skips the test framework's cleanup in the copied
        // process.
        if (child == 0) {
            ::close(started[0]);
            for (unsigned round = 0;; ++round) {
                app.desktop_state().current_settings.replace(states[round % 2]);
                if (!persist_desktop_state(app).ok()) _exit(1);
                // (void)! silences the unused-result warning on write; only one byte is ever sent.
                if (round == 0) (void)!::write(started[1], "x", 1);
            }
        }
        ::close(started[1]);
        char byte = 0;
        // Blocks until the first write is done, or returns short if the child exited at once and
        // so closed its end.
        const bool wrote = ::read(started[0], &byte, 1) == 1;  // a first write is done
        ::close(started[0]);
        // A delay of 0 to 3000 microseconds spreads the kill across the write loop.
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(wrote) << "the writer failed at once";
        // Read with the parser directly, so a broken file fails here instead of being turned into
        // defaults by the load.
        const Result<PersistedDesktopState> left = read_persisted_desktop_state(app.read_file());
        ASSERT_TRUE(left.ok()) << "kill " << kill << ": " << left.error();
        EXPECT_TRUE(left.value().settings == states[0] || left.value().settings == states[1]);
    }
}

TEST(DesktopState, PoisonedLocks) {
    FakeApp app;
    DesktopRuntimeState& state = app.desktop_state();
    // The throw inside update poisons the lock for the checks that follow.
    EXPECT_THROW(state.current_mode.update([](WindowMode&) { throw std::runtime_error("x"); }),
                 std::runtime_error);
    // Readers fall back, to full mode here and to remembering bounds below, while the mode setter
    // and the settings readers and writers fail with a lock message.
    EXPECT_EQ(current_window_mode(app), WindowMode::full);
    EXPECT_EQ(set_window_mode(app, WindowMode::quick).error(), "Failed to lock the window mode");

    EXPECT_THROW(
        state.current_settings.update([](DesktopSettings&) { throw std::runtime_error("x"); }),
        std::runtime_error);
    EXPECT_TRUE(remember_window_bounds_enabled(app));
    EXPECT_EQ(read_desktop_settings(app).error(), "Failed to lock desktop settings");
    EXPECT_EQ(store_desktop_settings(app, {}).error(), "Failed to lock desktop settings");
    EXPECT_EQ(get_desktop_settings(app).error(), "Failed to lock desktop settings");
}

TEST(DesktopState, GetDesktopSettingsIsCompactJson) {
    FakeApp app;
    // The in-memory default keeps the shortcut as Alt+Shift+S, whereas loading a file gives
    // shift+alt+KeyS (see kReadDefaults).
    EXPECT_EQ(
        get_desktop_settings(app).value(),
        R"({"backgroundModeEnabled":true,"shortcutEnabled":true,"shortcut":"Alt+Shift+S","rememberWindowBounds":true})");
    // A fresh default state has the same bounds-tracking value as the fake's.
    EXPECT_EQ(default_desktop_state()->window_bounds_tracking,
              app.desktop_state().window_bounds_tracking);
}

}  // namespace
}  // namespace kavo::desktop
