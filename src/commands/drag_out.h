// Dragging a file out of the main window to other programs.
#pragma once

#include <functional>
#include <string>

#include "base/result.h"

namespace kavo::commands {

// The drag starts from the calling window, which is always "main".
class DragOut {
public:
    // Called once: when the drop has ended (dropped or cancelled alike), or with the failure.
    using Ended = std::function<void(Result<void>)>;

    virtual ~DragOut() = default;
    // Called on the thread that delivers the command (the main thread). Returns without waiting
    // for the drag: a check that fails calls `ended` before returning, the drag's end calls it
    // later from the main thread, so that the page's other commands are answered meanwhile.
    virtual void start_native_file_drag(const std::string& path, Ended ended) = 0;
};

}  // namespace kavo::commands
