#include "installed_apps/desktop_apps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include "installed_apps/desktop_entry.h"

namespace kavo::apps {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string env_or(const char* name, std::string_view fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(fallback);
}

bool is_executable_file(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0;
}

bool program_exists(const std::string& program, const std::string& search_path) {
    if (program.find('/') != std::string::npos) return is_executable_file(program);
    for (const std::string& dir : split(search_path, ':')) {
        if (is_executable_file(fs::path(dir) / program)) return true;
    }
    return false;
}

bool any_shared(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return std::any_of(a.begin(), a.end(), [&](const std::string& x) {
        return std::find(b.begin(), b.end(), x) != b.end();
    });
}

// A Flatpak application id: dot-separated elements of ASCII letters, digits, "_" and "-".
bool is_flatpak_id(std::string_view id) {
    if (id.empty() || id.front() == '-' || id.front() == '.' || id.back() == '.') return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

std::optional<ListedApp> shown_app(const fs::path& file, const AppListing& listing) {
    const std::optional<DesktopEntry> entry = read_desktop_entry(file);
    if (!entry || entry->text("Type") != "Application") return std::nullopt;
    const std::string name = trimmed(entry->text("Name").value_or(""));
    if (name.empty()) return std::nullopt;
    if (!entry->text("Exec") && !entry->flag("DBusActivatable")) return std::nullopt;
    if (entry->flag("Hidden") || entry->flag("NoDisplay")) return std::nullopt;
    const std::vector<std::string> only = entry->list("OnlyShowIn");
    if (!only.empty() && !any_shared(only, listing.current_desktops)) return std::nullopt;
    if (any_shared(entry->list("NotShowIn"), listing.current_desktops)) return std::nullopt;
    if (const auto try_exec = entry->text("TryExec");
        try_exec && !program_exists(*try_exec, listing.search_path)) {
        return std::nullopt;
    }
    if (const auto flatpak = entry->text("X-Flatpak"); flatpak && is_flatpak_id(*flatpak)) {
        return ListedApp{name, *flatpak, false};
    }
    return ListedApp{name, file.string(), true};
}

int compare_folded(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

AppListing listing_from_environment() {
    AppListing listing;
    const std::string home = env_or("HOME", "");
    const std::string data_home =
        env_or("XDG_DATA_HOME", home.empty() ? std::string() : home + "/.local/share");
    if (!data_home.empty()) listing.data_dirs.emplace_back(data_home);
    for (const std::string& dir :
         split(env_or("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':')) {
        listing.data_dirs.emplace_back(dir);
    }
    listing.current_desktops = split(env_or("XDG_CURRENT_DESKTOP", ""), ':');
    listing.search_path = env_or("PATH", "/usr/local/bin:/usr/bin:/bin");
    return listing;
}

std::vector<ListedApp> list_desktop_apps(const AppListing& listing) {
    std::vector<ListedApp> apps;
    std::set<std::string> seen_ids;
    for (const fs::path& data_dir : listing.data_dirs) {
        const fs::path root = data_dir / "applications";
        std::error_code ec;
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied,
                                            ec);
        // Collected first so that one directory's ids are settled in a fixed order.
        std::vector<fs::path> files;
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().extension() == ".desktop" && !it->is_directory(ec)) {
                files.push_back(it->path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::string id = file.lexically_relative(root).string();
            std::replace(id.begin(), id.end(), '/', '-');
            if (!seen_ids.insert(id).second) continue;
            if (std::optional<ListedApp> app = shown_app(file, listing)) apps.push_back(*app);
        }
    }
    return apps;
}

void sort_listed_apps(std::vector<ListedApp>& apps) {
    std::stable_sort(apps.begin(), apps.end(), [](const ListedApp& a, const ListedApp& b) {
        const int by_name = compare_folded(a.name, b.name);
        return by_name != 0 ? by_name < 0 : compare_folded(a.path, b.path) < 0;
    });
    apps.erase(std::unique(apps.begin(), apps.end(),
                           [](const ListedApp& a, const ListedApp& b) {
                               return compare_folded(a.name, b.name) == 0 &&
                                      compare_folded(a.path, b.path) == 0;
                           }),
               apps.end());
}

}  // namespace kavo::apps
