// Window-state persistence: the size, position and maximized state of the windows it tracks,
// kept in one JSON file. Whether a window is tracked is decided once, when it is created.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "windowing/window.h"

namespace kavo::framework {

inline constexpr const char* kWindowStateFileName = ".window-state.json";

struct WindowStateOptions {
    std::set<std::string> no_restore_on_create;            // labels never restored on their own
    std::function<bool(const std::string& label)> filter;  // null: track every window
};

struct SavedWindowState {
    int32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
    bool maximized = false;
};

class WindowStateService {
public:
    using FindWindow = std::function<windowing::Window*(const std::string& label)>;

    WindowStateService(std::filesystem::path file, WindowStateOptions options, FindWindow find);

    const std::filesystem::path& file() const { return file_; }

    // Consults the filter; restores the window unless its label is in no_restore_on_create.
    void window_created(windowing::Window& window);

    // Writes the state of every tracked window that is open (the file's other entries stay).
    Result<> save();
    // Puts the saved state back on the window, its size and position fitted to the screen;
    // false when none is saved for it, an error when the file cannot be read.
    Result<bool> restore(windowing::Window& window);

private:
    Result<std::map<std::string, SavedWindowState>> read() const;

    std::filesystem::path file_;
    WindowStateOptions options_;
    FindWindow find_;
    std::set<std::string> tracked_;
};

}  // namespace kavo::framework
