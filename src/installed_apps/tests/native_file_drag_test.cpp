// The drag-out command: what it refuses before any drag, and how the drag is handed to the
// main thread and its result received.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "installed_apps/native_file_drag.h"
#include "temp_drive.h"

namespace kavo::commands {
namespace {

namespace fs = std::filesystem;

class RecordingPerformer final : public FileDragPerformer {
public:
    std::mutex mutex;
    std::vector<std::pair<std::string, fs::path>> drags;
    std::thread::id thread;
    std::optional<std::string> failure;

    Result<void> perform_native_file_drag(const std::string& page_path,
                                          const fs::path& file) override {
        std::lock_guard lock(mutex);
        drags.emplace_back(page_path, file);
        thread = std::this_thread::get_id();
        if (failure) return Failure{*failure};
        return {};
    }
};

class Drag : public testing::Test {
protected:
    void SetUp() override {
        drive.write("docs/report.pdf", "%PDF");
        drive.mkdir("docs/folder");
        drive.symlink(drive.host_path("docs/report.pdf").string(), "docs/link.pdf");
        drive.symlink(drive.host_path("docs/none").string(), "docs/dangling.pdf");
        ASSERT_EQ(::mkfifo(drive.host_path("docs/pipe").c_str(), 0600), 0);
    }
    std::string page(std::string_view relative) const {
        return wide_to_utf8(drive.engine_path(relative));
    }

    kavo::test::TempDrive drive{u'W'};
    RecordingPerformer performer;
    NativeFileDrag inline_drag{performer, [](std::function<void()> work) -> Result<void> {
                                   work();
                                   return {};
                               }};
};

TEST_F(Drag, OnlyExistingFilesAreDragged) {
    const struct {
        const char* path;
        std::string expected_error;
    } cases[] = {
        {"docs/report.pdf", ""},
        {"docs/link.pdf", ""},
        {"docs/gone.pdf", "File does not exist on disk."},
        {"docs/dangling.pdf", "File does not exist on disk."},
        {"docs/folder", "Only files can be dragged out of KavoSearch."},
        {"docs/pipe", "Only files can be dragged out of KavoSearch."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        performer.drags.clear();
        Result<void> dragged = inline_drag.start_native_file_drag(page(c.path));
        if (c.expected_error.empty()) {
            ASSERT_TRUE(dragged) << dragged.error();
            ASSERT_EQ(performer.drags.size(), 1u);
            EXPECT_EQ(performer.drags[0].first, page(c.path));
            EXPECT_EQ(performer.drags[0].second, drive.host_path(c.path));
        } else {
            ASSERT_FALSE(dragged);
            EXPECT_EQ(dragged.error(), c.expected_error);
            EXPECT_TRUE(performer.drags.empty());
        }
    }
}

TEST_F(Drag, TheMainThreadsFailureIsTheAnswer) {
    performer.failure = "Failed to access the native window handle: closed";
    Result<void> dragged = inline_drag.start_native_file_drag(page("docs/report.pdf"));
    ASSERT_FALSE(dragged);
    EXPECT_EQ(dragged.error(), "Failed to access the native window handle: closed");
}

TEST_F(Drag, WaitsForTheDragOnTheMainThread) {
    // A stand-in main thread that runs posted work some time after it was posted.
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    std::atomic<bool> stop{false};
    std::thread main_thread([&] {
        while (!stop) {
            std::vector<std::function<void()>> work;
            {
                std::lock_guard lock(mutex);
                work.swap(posted);
            }
            for (auto& w : work) w();
            std::this_thread::yield();
        }
    });
    NativeFileDrag posting{performer, [&](std::function<void()> work) -> Result<void> {
                               std::lock_guard lock(mutex);
                               posted.push_back(std::move(work));
                               return {};
                           }};
    Result<void> dragged = posting.start_native_file_drag(page("docs/report.pdf"));
    const std::thread::id main_id = main_thread.get_id();
    stop = true;
    main_thread.join();
    ASSERT_TRUE(dragged) << dragged.error();
    ASSERT_EQ(performer.drags.size(), 1u);
    EXPECT_EQ(performer.thread, main_id);
}

TEST_F(Drag, HandOverFailures) {
    NativeFileDrag refused{performer, [](std::function<void()>) -> Result<void> {
                               return Failure{"the event loop has ended"};
                           }};
    Result<void> not_handed = refused.start_native_file_drag(page("docs/report.pdf"));
    ASSERT_FALSE(not_handed);
    EXPECT_EQ(not_handed.error(),
              "Failed to start the native drag request: the event loop has ended");

    NativeFileDrag dropped{performer, [](std::function<void()> work) -> Result<void> {
                               std::function<void()> discarded = std::move(work);
                               return {};
                           }};
    Result<void> never_ran = dropped.start_native_file_drag(page("docs/report.pdf"));
    ASSERT_FALSE(never_ran);
    EXPECT_EQ(never_ran.error(), "Failed to receive the native drag result.");
    EXPECT_TRUE(performer.drags.empty());
}

}  // namespace
}  // namespace kavo::commands
