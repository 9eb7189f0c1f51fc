/*
 * Serves the installed-app commands. list_installed_apps runs the lister and swaps in a new set of
 * (isFileSystem, launch target) pairs under the mutex. Every launch checks its request against
 * that set before any process starts. Flatpak targets go to `flatpak run`. File-system targets go
 * to `gio launch` when the launcher finds gio; otherwise launch_entry builds the argument vector
 * from the desktop entry and puts a terminal in front of it when the entry asks for one. Reveal
 * and icon requests go straight to the shell and the icon renderer.
 */
#include "installed_apps/host_installed_apps.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "installed_apps/app_discovery.h"
#include "installed_apps/desktop_launch.h"
#include "json/record_writer.h"
#include "base/page_paths.h"
#include "base/text.h"

namespace kavo::commands {

namespace {

// Used as the lister's whole argument vector, with no folder, when the running program's own path
// can't be read.
constexpr const char* kListerName = "kavo-list-apps";
const Failure kNotDiscovered{
    "Failed to launch installed app: it is not one of the apps installed app discovery listed."};

// HOME when it is set and not empty, else the root folder. This is the working folder for Flatpak
// launches and for entries that give no Path.
std::filesystem::path launch_folder() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

}  // namespace

HostInstalledApps::HostInstalledApps(std::vector<std::string> lister, ProcessLauncher& launcher,
                                     ShellOps& shell, AppIconRenderer& icons)
    : lister_(std::move(lister)), launcher_(launcher), shell_(shell), icons_(icons) {}

std::vector<std::string> HostInstalledApps::lister_beside_program() {
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running executable. Any error reading it, such as a
    // system without /proc, falls back to the bare lister name.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {kListerName};
    return {(program.parent_path() / kListerName).string()};
}

bool HostInstalledApps::was_discovered(bool file_system, const std::string& target) {
    std::lock_guard lock(mutex_);
    // The key includes the kind of target, so a text listed as a Flatpak id can't be launched as a
    // file path, and a listed path can't be launched as a Flatpak id.
    return discovered_.count({file_system, target}) != 0;
}

Result<std::string> HostInstalledApps::list_installed_apps() {
    Result<std::vector<InstalledApp>> apps = discover_installed_apps(lister_);
    if (!apps) return Failure{apps.error()};
    // The set is built outside the lock and swapped in whole. A failed discovery returns above and
    // leaves the previous set in place.
    std::set<std::pair<bool, std::string>> targets;
    for (const InstalledApp& app : apps.value())
        targets.emplace(app.isFileSystem, app.launchTarget);
    {
        std::lock_guard lock(mutex_);
        discovered_ = std::move(targets);
    }
    return write_json(apps.value());
}

Result<void> HostInstalledApps::launch_installed_app(const InstalledAppTarget& app) {
    if (!app.isFileSystem) {
        if (!was_discovered(false, app.launchTarget)) return kNotDiscovered;
        Result<void> started =
            launcher_.start({"flatpak", "run", app.launchTarget}, launch_folder());
        if (!started) return Failure{"Failed to launch installed app: " + started.error()};
        return {};
    }
    // When a reveal path is given, it must be one of the listed targets in place of launchTarget,
    // and it is the file that gets launched.
    const std::string& target = app.revealPath ? *app.revealPath : app.launchTarget;
    if (!was_discovered(true, target)) return kNotDiscovered;
    // The file is checked again here because it can be removed between discovery and launch.
    if (!metadata_of(target)) return Failure{"Installed app path no longer exists on disk."};
    const std::filesystem::path entry = *paths::to_native(target);
    // gio is waited on until now plus kHandOverWait. The direct path uses launcher_.start, which
    // does not wait.
    Result<void> launched = launcher_.available("gio")
                                ? launcher_.run({"gio", "launch", entry.string()},
                                                std::chrono::steady_clock::now() + kHandOverWait)
                                : launch_entry(entry);
    if (!launched) return Failure{"Failed to launch installed app: " + launched.error()};
    return {};
}

// Any failure returned here is prefixed by launch_installed_app with "Failed to launch installed
// app: ".
Result<void> HostInstalledApps::launch_entry(const std::filesystem::path& file) {
    const std::optional<apps::DesktopEntry> entry = apps::read_desktop_entry(file);
    if (!entry) return Failure{"'" + file.string() + "' is no readable desktop entry"};
    Result<apps::EntryLaunch> launch = apps::entry_launch(*entry, file);
    if (!launch) return Failure{launch.error()};
    std::vector<std::string> argv = std::move(launch.value().argv);
    if (launch.value().terminal) {
        const auto& terminals = apps::known_terminals();
        // Takes the first form, in known_terminals order, whose program the launcher reports as
        // available.
        const auto found = std::find_if(terminals.begin(), terminals.end(), [&](const auto& t) {
            return launcher_.available(t.program);
        });
        if (found == terminals.end()) {
            return Failure{
                "it runs in a terminal, and no terminal program was found "
                "(x-terminal-emulator, or one such as xterm, gnome-terminal or konsole)"};
        }
        // The terminal goes first, then its own arguments, then the entry's command. For example,
        // a form with program "term" and before_command {"-e"}, given argv {"vim", "a.txt"},
        // yields {"term", "-e", "vim", "a.txt"}.
        std::vector<std::string> command{found->program};
        command.insert(command.end(), found->before_command.begin(), found->before_command.end());
        command.insert(command.end(), argv.begin(), argv.end());
        argv = std::move(command);
    }
    Result<void> started = launcher_.start(argv, launch.value().folder.value_or(launch_folder()));
    // After terminal wrapping, argv[0] is the terminal program, so the error names the terminal
    // rather than the entry's program.
    if (!started) return Failure{argv[0] + ": " + started.error()};
    return {};
}

Result<void> HostInstalledApps::reveal_installed_app(
    const std::optional<std::string>& reveal_path) {
    // Trimming makes a reveal path made only of white space count as no path.
    const std::string path = trim_white_space(reveal_path.value_or(""));
    if (path.empty()) return Failure{"This installed app does not expose a file location."};
    if (!metadata_of(path)) return Failure{"Installed app location no longer exists on disk."};
    Result<void> shown = shell_.reveal(*paths::to_native(path));
    if (!shown) return Failure{"Failed to reveal the installed app location: " + shown.error()};
    return {};
}

Result<std::string> HostInstalledApps::load_installed_app_icon_data_url(
    const InstalledAppTarget& app) {
    return icons_.load_installed_app_icon_data_url(app);
}

}  // namespace kavo::commands
