// Installed-application icons as PNG data URLs, with a bounded process-wide cache.
#pragma once

#include <cstddef>
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "commands/installed_apps.h"
#include "base/result.h"

namespace kavo::commands {

// What an icon is drawn for: a desktop entry's file, or a packaged (Flatpak) application id.
struct AppIconSource {
    bool packaged = false;
    std::filesystem::path entry;  // the desktop entry, when not packaged
    std::string app_id;           // when packaged
};

class AppIconRenderer {
public:
    virtual ~AppIconRenderer() = default;
    // The icon as PNG bytes (8-bit RGBA), or the whole failure text the page receives.
    virtual Result<std::string> render_png(const AppIconSource& source) = 0;
};

class InstalledAppIcons {
public:
    // At most `capacity` icons are kept; the one used least recently makes room.
    explicit InstalledAppIcons(AppIconRenderer& renderer, size_t capacity = 512);

    // The source is the reveal path as sent when given, else the launch target, for a
    // file-system app; the launch target (an app id) otherwise. One cache entry serves every
    // spelling that differs only in ASCII letter case; failures are not cached, and the lock
    // is never held while an icon is drawn.
    Result<std::string> load_installed_app_icon_data_url(const InstalledAppTarget& app);

private:
    using Order = std::list<std::string>;  // keys, the most recently used first
    struct Entry {
        std::string data_url;
        Order::iterator position;
    };

    AppIconRenderer& renderer_;
    const size_t capacity_;
    std::mutex mutex_;
    Order order_;
    std::unordered_map<std::string, Entry> cache_;
};

}  // namespace kavo::commands
