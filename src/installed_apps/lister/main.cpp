// kavo-list-apps: prints the desktop's applications as one compact JSON array of
// {"name", "path", "isFileSystem"} objects, sorted by name and path. File paths are written in
// the program's own path form (drive letter and backslashes); an entry on no drive is left out.
#include <cstdio>
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>

#include "installed_apps/desktop_apps.h"
#include "kavo_paths.h"

int main() {
    try {
        std::vector<kavo::apps::ListedApp> apps =
            kavo::apps::list_desktop_apps(kavo::apps::listing_from_environment());
        std::vector<kavo::apps::ListedApp> shown;
        for (kavo::apps::ListedApp& app : apps) {
            if (app.isFileSystem) {
                std::optional<std::string> path = kavo::paths::to_engine(app.path);
                if (!path) continue;
                app.path = std::move(*path);
            }
            shown.push_back(std::move(app));
        }
        kavo::apps::sort_listed_apps(shown);
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const kavo::apps::ListedApp& app : shown) {
            out.push_back(
                {{"name", app.name}, {"path", app.path}, {"isFileSystem", app.isFileSystem}});
        }
        std::cout << out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << '\n';
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Listing the desktop's applications failed: %s\n", e.what());
        return 1;
    }
}
