// Dragging a file out of the main window to other programs.
#pragma once

#include <string>

#include "base/result.h"

namespace kavo::commands {

// Called on the thread that delivers the command (the main thread); answers when the drop ends.
// The drag starts from the calling window, which is always "main".
class DragOut {
public:
    virtual ~DragOut() = default;
    virtual Result<void> start_native_file_drag(const std::string& path) = 0;
};

}  // namespace kavo::commands
