/*
 * Tests WindowStateService, which saves each window's position, size and maximized flag to a JSON
 * file keyed by window label, and applies them again when restore is called. FakeWindow keeps its
 * geometry in public fields, reports one screen, and fails its maximized query on request. The
 * service finds windows by label through a lookup that knows only "main" and "other". The cases
 * cover what is saved and when it is restored, maximized windows, failed queries and unreadable
 * files, fitting to the screen, a FIFO in the file's place, and a full filesystem.
 */
#include "framework/window_state.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace kavo::framework {
namespace {

namespace fs = std::filesystem;

// A window that only keeps its geometry; `failing` makes every query fail.
class FakeWindow final : public windowing::Window {
public:
    explicit FakeWindow(std::string label) : label_(std::move(label)) {}

    const std::string& label() const override { return label_; }
    Result<bool> is_visible() override { return true; }
    Result<bool> is_minimized() override { return false; }
    Result<bool> is_maximized() override {
        if (failing) return Failure{"query failed"};
        return maximized;
    }
    Result<windowing::PhysicalPosition> outer_position() override { return position; }
    Result<windowing::PhysicalSize> inner_size() override { return size; }
    Result<double> scale_factor() override { return 1.0; }
    // One screen with room for 2000 x 1400 from (-100, -100).
    Result<windowing::ScreenArea> screen_area(windowing::PhysicalPosition p) override {
        // A point is on the screen when it lies in [-100, 1900) × [-100, 1300), which is the
        // origin (-100, -100) plus 2000 × 1400.
        const bool holds = p.x >= -100 && p.y >= -100 && p.x < 1900 && p.y < 1300;
        return windowing::ScreenArea{{-100, -100}, {2000, 1400}, holds};
    }
    Result<> center() override {
        centred = true;
        return {};
    }
    Result<> set_min_size(windowing::LogicalSize) override { return {}; }
    Result<> set_size(windowing::WindowSize s) override {
        // Only the PhysicalSize alternative is expected; std::get throws on any other.
        size = std::get<windowing::PhysicalSize>(s);
        return {};
    }
    Result<> set_position(windowing::PhysicalPosition p) override {
        position = p;
        return {};
    }
    Result<> maximize() override {
        maximized = true;
        return {};
    }
    Result<> unmaximize() override {
        maximized = false;
        return {};
    }
    Result<> unminimize() override { return {}; }
    Result<> show() override { return {}; }
    Result<> hide() override { return {}; }
    Result<> set_always_on_top(bool) override { return {}; }
    Result<> set_focus() override { return {}; }
    Result<> set_theme(windowing::WindowTheme) override { return {}; }
    Result<> set_background_color(windowing::Rgba) override { return {}; }
    bool set_title_bar_colors(std::optional<windowing::Rgba>,
                              std::optional<windowing::Rgba>) override {
        return false;
    }
    Result<> close() override { return {}; }
    Result<> emit_event(const std::string&, const std::string&) override { return {}; }

    // These defaults show where a restore left a window untouched, as in the "off every screen"
    // case.
    windowing::PhysicalPosition position{10, 20};
    windowing::PhysicalSize size{800, 700};
    bool maximized = false;
    bool failing = false;
    bool centred = false;

private:
    std::string label_;
};

class WindowStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kavo-window-state-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // The state file is created inside the test's temporary folder. A label other than "main" or
    // "other" finds no window.
    WindowStateService service(WindowStateOptions options) {
        return WindowStateService(folder / kWindowStateFileName, std::move(options),
                                  [this](const std::string& label) -> windowing::Window* {
                                      if (label == main.label()) return &main;
                                      if (label == other.label()) return &other;
                                      return nullptr;
                                  });
    }
    std::string file_text() const {
        std::ifstream in(folder / kWindowStateFileName);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
    FakeWindow main{"main"};
    FakeWindow other{"other"};
};

TEST_F(WindowStateTest, SavesTrackedWindowsAndRestoresThemOnRequestOnly) {
    // Both main and other are created, but only main appears in the saved file.
    auto states = service({{"main"}, [](const std::string& label) { return label == "main"; }});
    states.window_created(main);
    states.window_created(other);

    main.position = {-5, 40};
    main.size = {1024, 640};
    ASSERT_TRUE(states.save());
    // The expected text has sorted keys, two-space indentation and no trailing newline.
    EXPECT_EQ(
        file_text(),
        "{\n  \"main\": {\n    \"height\": 640,\n    \"maximized\": false,\n    \"width\": 1024,\n"
        "    \"x\": -5,\n    \"y\": 40\n  }\n}");

    // A new process: "main" is not restored on creation, only when asked.
    FakeWindow reopened("main");
    // A fresh service with the same file. Creating the window leaves its width at the default 800
    // until restore is called.
    auto later = service({{"main"}, nullptr});
    later.window_created(reopened);
    EXPECT_EQ(reopened.size.width, 800u);
    ASSERT_TRUE(later.restore(reopened));
    EXPECT_EQ(reopened.position.x, -5);
    EXPECT_EQ(reopened.position.y, 40);
    EXPECT_EQ(reopened.size.width, 1024u);
    EXPECT_EQ(reopened.size.height, 640u);
    EXPECT_FALSE(reopened.maximized);
}

TEST_F(WindowStateTest, AMaximizedWindowKeepsItsEarlierBoundsAndComesBackMaximized) {
    auto states = service({{}, nullptr});
    states.window_created(main);
    // The first save records the unmaximized bounds (10, 20), 800 × 700. The second save happens
    // while the window is maximized at (0, 0), 1920 × 1080.
    ASSERT_TRUE(states.save());
    main.maximized = true;
    main.position = {0, 0};
    main.size = {1920, 1080};
    ASSERT_TRUE(states.save());

    FakeWindow reopened("main");
    reopened.maximized = true;
    // The restore brings back the bounds from before maximizing and then maximizes the window
    // again.
    ASSERT_TRUE(states.restore(reopened));
    EXPECT_EQ(reopened.position.x, 10);
    EXPECT_EQ(reopened.size.width, 800u);
    EXPECT_TRUE(reopened.maximized);
}

TEST_F(WindowStateTest, FailuresAreReportedAndLeaveTheFileAlone) {
    auto states = service({{"main"}, nullptr});
    states.window_created(main);
    FakeWindow fresh("main");
    // With no saved state, restore still succeeds but reports false.
    ASSERT_TRUE(states.restore(fresh));
    EXPECT_FALSE(states.restore(fresh).value());  // nothing saved yet

    ASSERT_TRUE(states.save());
    const std::string saved = file_text();
    main.failing = true;
    // A failed query makes the save fail with the query's own message, and the file keeps its
    // earlier text.
    auto failed = states.save();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "query failed");
    EXPECT_EQ(file_text(), saved);

    std::ofstream(folder / kWindowStateFileName) << "not json";
    // A file that is not JSON makes restore fail.
    EXPECT_FALSE(states.restore(fresh));
}

// A saved state from a larger screen, a damaged one or one off every screen comes back fitted
// to the screen (room for 2000 x 1400 from (-100, -100)).
TEST_F(WindowStateTest, ARestoredStateIsFittedToTheScreen) {
    struct Case {
        const char* name;
        const char* entry;
        windowing::PhysicalPosition position;
        windowing::PhysicalSize size;
        bool centred;
    };
    // "larger" is cut to 2000 × 1400 and placed at the screen's origin. "damaged" has width 2^32−1
    // and height 3000, both cut to the screen, and x 1800 is moved to -100 so the window fits.
    // "off every screen" is fitted in size and centred; the fake's center only sets a flag, so the
    // position stays (10, 20).
    const Case cases[] = {
        {"fits",
         R"({"x":40,"y":30,"width":1024,"height":640,"maximized":false})",
         {40, 30},
         {1024, 640},
         false},
        {"larger than the screen",
         R"({"x":0,"y":0,"width":8000,"height":8000,"maximized":false})",
         {-100, -100},
         {2000, 1400},
         false},
        {"damaged",
         R"({"x":1800,"y":0,"width":4294967295,"height":3000,"maximized":false})",
         {-100, -100},
         {2000, 1400},
         false},
        {"off every screen",
         R"({"x":-9000,"y":0,"width":3840,"height":2160,"maximized":false})",
         {10, 20},
         {2000, 1400},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes a one-entry file and uses a fresh window and service, so no case sees
        // another's state.
        std::ofstream(folder / kWindowStateFileName) << "{\"main\":" << c.entry << "}";
        FakeWindow window("main");
        auto states = service({{"main"}, nullptr});
        const Result<bool> restored = states.restore(window);
        ASSERT_TRUE(restored.ok()) << restored.error();
        EXPECT_TRUE(restored.value());
        EXPECT_EQ(window.position.x, c.position.x);
        EXPECT_EQ(window.position.y, c.position.y);
        EXPECT_EQ(window.size.width, c.size.width);
        EXPECT_EQ(window.size.height, c.size.height);
        EXPECT_EQ(window.centred, c.centred);
    }
}

// A file that is not the program's own is neither read nor replaced: a restore and a save fail
// naming it, and it stays what it was.
TEST_F(WindowStateTest, AFifoInTheFilesPlaceIsNeitherReadNorReplaced) {
    const fs::path file = folder / kWindowStateFileName;
    // A FIFO takes the file's place before any save.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    auto states = service({{"main"}, nullptr});
    states.window_created(main);
    const Result<bool> restored = states.restore(main);
    ASSERT_FALSE(restored.ok());
    // Both messages name the file and give the same reason.
    EXPECT_EQ(restored.error(), "Cannot read " + file.string() + ": Not a regular file");
    const Result<> saved = states.save();
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Cannot write " + file.string() + ": Not a regular file");
    // The failed save left the FIFO where it was instead of replacing it.
    EXPECT_TRUE(fs::is_fifo(file));
}

// On a full filesystem (a small tmpfs in a mount namespace of the test's own) a save fails with
// the reason and the saved state stays as it was, with no temporary file beside it.
TEST_F(WindowStateTest, ASaveOnAFullFilesystemFailsAndKeepsTheSavedState) {
    // Uses a mount namespace of the test's own, made private so the mount does not spread, and
    // puts a 64 KiB tmpfs over the folder. Without the needed privilege the test is skipped.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small filesystem: " << std::strerror(errno);
    struct Unmount {
        const fs::path& at;
        // Unmounts lazily when the test body ends, before TearDown removes the folder.
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{folder};
    auto states = service({{}, nullptr});
    states.window_created(main);
    // Saved while space remains, giving the state that must survive.
    ASSERT_TRUE(states.save());
    const std::string saved = file_text();
    {
        std::ofstream filler(folder / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Fills the filesystem in 4 KiB blocks until a write or flush fails.
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // Single bytes then use up any space left over from the last partial block.
    while (fd >= 0 && ::write(fd, "x", 1) == 1) {
    }
    if (fd >= 0) ::close(fd);

    main.position = {300, 200};
    main.size = {1234, 777};
    const Result<> failed = states.save();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "Cannot write " + (folder / kWindowStateFileName).string() +
                                  ": No space left on device");
    EXPECT_EQ(file_text(), saved);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the state file and the filler remain, so the failed save left no temporary file behind.
    EXPECT_EQ(names, (std::vector<std::string>{kWindowStateFileName, "filler"}));
}

}  // namespace
}  // namespace kavo::framework
