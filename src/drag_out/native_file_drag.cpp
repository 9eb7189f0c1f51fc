/*
 * Checks a dragged path on the calling thread and hands the drag itself to the main thread through
 * the posting function. A path that is missing, not a regular file, or not convertible is answered
 * at once. Otherwise the answer comes through a shared one-shot DragResult. When the posted work
 * runs, it answers with the performer's result. When the last copy of the work is destroyed
 * without running, it answers that no result came.
 */
#include "drag_out/native_file_drag.h"

#include <sys/stat.h>

#include <memory>
#include <utility>

#include "base/page_paths.h"

namespace kavo::drag_out {

namespace {

// The one-shot result channel: the first result sent is the answer; dropped without one, it
// answers that no result came.
class DragResult {
public:
    explicit DragResult(commands::DragOut::Ended ended) : ended_(std::move(ended)) {}
    DragResult(const DragResult&) = delete;
    DragResult& operator=(const DragResult&) = delete;
    // Since send clears ended_, this failure is sent only when nothing was sent before.
    ~DragResult() { send(Failure{"Failed to receive the native drag result."}); }

    void send(Result<void> result) {
        if (commands::DragOut::Ended ended = std::exchange(ended_, nullptr))
            ended(std::move(result));
    }

private:
    commands::DragOut::Ended ended_;
};

}  // namespace

NativeFileDrag::NativeFileDrag(FileDragPerformer& performer, PostToMainThread post_to_main_thread)
    : performer_(performer), post_to_main_thread_(std::move(post_to_main_thread)) {}

void NativeFileDrag::start_native_file_drag(const std::string& path, Ended ended) {
    const std::optional<struct stat> item = metadata_of(path);
    if (!item) return ended(Failure{"File does not exist on disk."});
    if (!S_ISREG(item->st_mode))
        return ended(Failure{"Only files can be dragged out of KavoSearch."});
    const std::optional<std::filesystem::path> file = paths::to_native(path);
    if (!file) return ended(Failure{"Failed to create a shell item for '" + path + "'."});

    // Shared by this function and the posted work. Whichever drops the last reference without
    // sending triggers the no-result answer.
    auto result = std::make_shared<DragResult>(std::move(ended));
    Result<void> handed =
        post_to_main_thread_([&performer = performer_, result, path, file = *file] {
            result->send(performer.perform_native_file_drag(path, file));
        });
    // send does nothing once an answer has been given, so the command is answered at most once
    // here.
    if (!handed)
        result->send(Failure{"Failed to start the native drag request: " + handed.error()});
}

}  // namespace kavo::drag_out
