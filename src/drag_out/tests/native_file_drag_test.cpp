// The drag-out command: what it refuses before any drag, and how the drag is handed to the
// main thread's event loop and its end answered.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "drag_out/native_file_drag.h"
#include "temp_drive.h"

namespace kavo::drag_out {
namespace {

namespace fs = std::filesystem;

// Records the page path and host path of each drag. It fails with `failure` when that is set, so a
// test can check what the command handed over and how a performer failure is answered.
class RecordingPerformer final : public FileDragPerformer {
public:
    std::vector<std::pair<std::string, fs::path>> drags;
    std::optional<std::string> failure;

    Result<void> perform_native_file_drag(const std::string& page_path,
                                          const fs::path& file) override {
        drags.emplace_back(page_path, file);
        if (failure) return Failure{*failure};
        return {};
    }
};

// The answer of one drag, once it has come.
struct Answer {
    std::optional<Result<void>> result;
    // The callback stores the result; a second call fails the test, which checks that the command
    // answers only once.
    commands::DragOut::Ended ended() {
        return [this](Result<void> r) {
            ASSERT_FALSE(result.has_value()) << "answered twice";
            result = std::move(r);
        };
    }
};

// Fixture drive holding a regular file, a symlink to it, a dangling symlink, a folder and a named
// pipe. Each is a kind of path the command must tell apart.
class Drag : public testing::Test {
protected:
    void SetUp() override {
        drive.write("docs/report.pdf", "%PDF");
        drive.mkdir("docs/folder");
        drive.symlink(drive.host_path("docs/report.pdf").string(), "docs/link.pdf");
        drive.symlink(drive.host_path("docs/none").string(), "docs/dangling.pdf");
        // A named pipe exists on disk but is not a regular file, so it must be refused like the
        // folder.
        ASSERT_EQ(::mkfifo(drive.host_path("docs/pipe").c_str(), 0600), 0);
    }
    // Gives the path as the page would send it: the drive's engine path converted to UTF-8.
    std::string page(std::string_view relative) const {
        return wide_to_utf8(drive.engine_path(relative));
    }

    kavo::test::TempDrive drive{u'W'};
    RecordingPerformer performer;
    // A stand-in event loop: posted work runs when the test says.
    std::vector<std::function<void()>> posted;
    // Posting always succeeds and only queues the work; nothing runs until run_posted.
    NativeFileDrag drag{performer, [this](std::function<void()> work) -> Result<void> {
                            posted.push_back(std::move(work));
                            return {};
                        }};
    void run_posted() {
        // The queue is moved out first, so work posted while it runs waits for the next call.
        auto work = std::move(posted);
        posted.clear();
        for (auto& w : work) w();
    }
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
        // Cleared for each case, so the size check below counts only this case's drag.
        performer.drags.clear();
        Answer answer;
        drag.start_native_file_drag(page(c.path), answer.ended());
        if (c.expected_error.empty()) {
            // A valid path is not answered during the call itself; the answer comes only when the
            // posted work runs.
            EXPECT_FALSE(answer.result.has_value());
            run_posted();
            ASSERT_TRUE(answer.result.has_value());
            ASSERT_TRUE(*answer.result) << answer.result->error();
            ASSERT_EQ(performer.drags.size(), 1u);
            EXPECT_EQ(performer.drags[0].first, page(c.path));
            // The performer receives the host path to drag, while the page path is passed along
            // for messages.
            EXPECT_EQ(performer.drags[0].second, drive.host_path(c.path));
        } else {
            // Refused before returning, with nothing posted.
            ASSERT_TRUE(answer.result.has_value());
            ASSERT_FALSE(*answer.result);
            EXPECT_EQ(answer.result->error(), c.expected_error);
            EXPECT_TRUE(posted.empty());
        }
    }
}

// The command returns before the drag runs: the event loop runs it afterwards, and its end, or
// the failure the main thread gives, is the answer.
TEST_F(Drag, AnswersWhenThePostedDragEnds) {
    // One drag that succeeds and one whose performer fails; the failure text must reach the answer
    // unchanged.
    const std::optional<std::string> failures[] = {
        std::nullopt, "Failed to access the native window handle: closed"};
    for (const std::optional<std::string>& failure : failures) {
        performer.failure = failure;
        performer.drags.clear();
        Answer answer;
        drag.start_native_file_drag(page("docs/report.pdf"), answer.ended());
        // Nothing has run inside start_native_file_drag: the drag waits for the event loop.
        EXPECT_TRUE(performer.drags.empty());
        EXPECT_FALSE(answer.result.has_value());
        run_posted();
        ASSERT_EQ(performer.drags.size(), 1u);
        ASSERT_TRUE(answer.result.has_value());
        if (failure) {
            ASSERT_FALSE(*answer.result);
            EXPECT_EQ(answer.result->error(), *failure);
        } else {
            EXPECT_TRUE(*answer.result);
        }
    }
}

TEST_F(Drag, HandOverFailures) {
    // A posting function that refuses. The command must answer at once with the refusal text
    // behind its own prefix.
    NativeFileDrag refused{performer, [](std::function<void()>) -> Result<void> {
                               return Failure{"the event loop has ended"};
                           }};
    Answer not_handed;
    refused.start_native_file_drag(page("docs/report.pdf"), not_handed.ended());
    ASSERT_TRUE(not_handed.result.has_value());
    ASSERT_FALSE(*not_handed.result);
    EXPECT_EQ(not_handed.result->error(),
              "Failed to start the native drag request: the event loop has ended");

    // Work dropped without running, now or later on another thread, answers that no result came.
    Answer never_ran;
    drag.start_native_file_drag(page("docs/report.pdf"), never_ran.ended());
    EXPECT_FALSE(never_ran.result.has_value());
    // The queued work is destroyed on another thread without running, so the answer comes from
    // that thread's destruction of the work.
    std::thread([work = std::move(posted)]() mutable { work.clear(); }).join();
    // The queue was moved into the thread; clearing puts the moved-from vector into a known empty
    // state.
    posted.clear();
    ASSERT_TRUE(never_ran.result.has_value());
    ASSERT_FALSE(*never_ran.result);
    EXPECT_EQ(never_ran.result->error(), "Failed to receive the native drag result.");
    // The performer was never called, because the work never ran.
    EXPECT_TRUE(performer.drags.empty());
}

}  // namespace
}  // namespace kavo::drag_out
