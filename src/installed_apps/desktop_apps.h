// The applications a freedesktop.org desktop shows: its desktop entries under the XDG data
// directories, filtered as its menus filter them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kavo::apps {

struct AppListing {
    std::vector<std::filesystem::path> data_dirs;  // the most important first
    std::vector<std::string> current_desktops;     // XDG_CURRENT_DESKTOP
    std::string search_path;                       // PATH, for TryExec
};

// One listed application: a desktop entry's file, or a Flatpak application by its id.
struct ListedApp {
    std::string name;
    std::string path;
    bool isFileSystem = true;
};

// XDG_DATA_HOME (default ~/.local/share), then XDG_DATA_DIRS (default
// /usr/local/share:/usr/share); XDG_CURRENT_DESKTOP split at ":"; PATH.
AppListing listing_from_environment();

// Every applications/**/*.desktop file of the data directories, the first directory's entry
// winning for one desktop-file id (its path below applications/, "/" read as "-") even when
// that entry hides the application. Kept: valid entries of Type Application with a Name and an
// Exec (or D-Bus activation), not Hidden, not NoDisplay, shown in the current desktop
// (OnlyShowIn, NotShowIn) and whose TryExec program exists. An entry with X-Flatpak is listed
// as that Flatpak application's id, not as a file. In no particular order.
std::vector<ListedApp> list_desktop_apps(const AppListing& listing);

// Sorted by name, then by path, comparing ASCII letters without case; of entries equal on
// both in that comparison only the first stays.
void sort_listed_apps(std::vector<ListedApp>& apps);

}  // namespace kavo::apps
