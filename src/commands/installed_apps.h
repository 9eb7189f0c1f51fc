// Installed applications: discovery, launch, reveal and icons.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"

namespace kavo::commands {

struct InstalledAppTarget {
    std::string launchTarget;
    std::optional<std::string> revealPath;
    bool isFileSystem = false;
};

class InstalledApps {
public:
    virtual ~InstalledApps() = default;
    // Blocking: called on the blocking pool. The JSON text of an array of InstalledApp.
    virtual Result<std::string> list_installed_apps() = 0;
    // The others are called on the thread that delivers the command.
    virtual Result<void> launch_installed_app(const InstalledAppTarget& app) = 0;
    virtual Result<void> reveal_installed_app(const std::optional<std::string>& reveal_path) = 0;
    // A PNG data URL.
    virtual Result<std::string> load_installed_app_icon_data_url(const InstalledAppTarget& app) = 0;
};

}  // namespace kavo::commands
