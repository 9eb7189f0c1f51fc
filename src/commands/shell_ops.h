// What the file commands hand to the desktop: opening, revealing, and a console in a folder.
// Each operation answers the display text of what went wrong.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"

namespace kavo::commands {

class ShellOps {
public:
    virtual ~ShellOps() = default;
    // Opens a native path or a link with the handler the desktop associates with it.
    virtual Result<void> open(const std::string& target) = 0;
    // Shows the item selected in its folder.
    virtual Result<void> reveal(const std::filesystem::path& item) = 0;
    // Starts a terminal of its own working in `folder`; does not wait for it.
    virtual Result<void> open_console(const std::filesystem::path& folder) = 0;
};

}  // namespace kavo::commands
