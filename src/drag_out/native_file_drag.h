// Dragging a result file out of the main window: checks on the command's thread, the drag
// itself handed to the main thread's event loop, the command answering when the drop has ended.
#pragma once

#include <filesystem>
#include <functional>

#include "commands/drag_out.h"
#include "base/result.h"

namespace kavo::drag_out {

class FileDragPerformer {
public:
    virtual ~FileDragPerformer() = default;
    // Runs the desktop's drag of one file, offering a copy only, on the main thread; returns
    // when the drop has ended (dropped or cancelled alike) or with the failure text.
    // `page_path` is the path as the page sent it, for messages.
    virtual Result<void> perform_native_file_drag(const std::string& page_path,
                                                  const std::filesystem::path& file) = 0;
};

class NativeFileDrag final : public commands::DragOut {
public:
    // Posts work to the main thread's event loop, also when called there: the drag's loop runs
    // from the event loop, not nested inside the delivery of the command that asked for it,
    // which would hold back every other delivery until the drop. Fails with the description of
    // why it cannot. Work that is dropped without running makes the command fail as having
    // received no result.
    using PostToMainThread = std::function<Result<void>(std::function<void()> work)>;

    NativeFileDrag(FileDragPerformer& performer, PostToMainThread post_to_main_thread);

    void start_native_file_drag(const std::string& path, Ended ended) override;

private:
    FileDragPerformer& performer_;
    PostToMainThread post_to_main_thread_;
};

}  // namespace kavo::drag_out
