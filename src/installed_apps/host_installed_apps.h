// The installed-application commands on a freedesktop.org desktop: discovery through the
// lister program, desktop entries launched with `gio launch` (without gio, started from their
// Exec line directly), Flatpak applications with `flatpak run`, reveal through the desktop's file
// manager, icons through a renderer.
//
// Only what the latest discovery listed can be launched: the page's launch target is matched
// against it, so no other program or argument reaches a launcher.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "installed_apps/app_icons.h"
#include "commands/installed_apps.h"
#include "base/process_launcher.h"
#include "commands/shell_ops.h"

namespace kavo::commands {

class HostInstalledApps final : public InstalledApps {
public:
    // `lister`: the argument vector of the discovery program.
    HostInstalledApps(std::vector<std::string> lister, ProcessLauncher& launcher, ShellOps& shell,
                      AppIconRenderer& icons);
    // kavo-list-apps in the running program's folder.
    static std::vector<std::string> lister_beside_program();

    Result<std::string> list_installed_apps() override;
    Result<void> launch_installed_app(const InstalledAppTarget& app) override;
    Result<void> reveal_installed_app(const std::optional<std::string>& reveal_path) override;
    Result<std::string> load_installed_app_icon_data_url(const InstalledAppTarget& app) override;

private:
    bool was_discovered(bool file_system, const std::string& target);
    // Starts the entry from its own keys, in its folder and terminal, without waiting.
    Result<void> launch_entry(const std::filesystem::path& file);

    const std::vector<std::string> lister_;
    ProcessLauncher& launcher_;
    ShellOps& shell_;
    InstalledAppIcons icons_;
    std::mutex mutex_;
    std::set<std::pair<bool, std::string>> discovered_;  // (isFileSystem, launch target)
};

}  // namespace kavo::commands
