// Installed-application discovery: the lister child's output read into records, then
// normalised, de-duplicated and ordered into the list the page receives.
//
// On this host the launchable file-system items are desktop entries: a file-system item keeps
// a reveal path only when its extension is "desktop". Items that are no file (Flatpak
// applications) are listed by their id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record_reader.h"
#include "base/result.h"

namespace kavo::commands {

struct RawInstalledApp {
    std::string name;
    std::string path;
    bool isFileSystem = false;
};

struct InstalledApp {
    std::string id;
    std::string name;
    std::string launchTarget;
    bool isFileSystem = false;
    std::optional<std::string> revealPath;
    std::string displayPath;
    uint64_t size = 0;
    uint64_t createdUnix = 0;
    uint64_t modifiedUnix = 0;
};

}  // namespace kavo::commands

namespace kavo {

template <>
struct RecordTraits<commands::RawInstalledApp> {
    static constexpr std::string_view name = "RawInstalledApp";
    static constexpr auto fields() {
        using R = commands::RawInstalledApp;
        return std::make_tuple(Field<R, std::string>{"name", &R::name},
                               Field<R, std::string>{"path", &R::path},
                               Field<R, bool>{"isFileSystem", &R::isFileSystem});
    }
};

template <>
struct RecordTraits<commands::InstalledApp> {
    static constexpr std::string_view name = "InstalledApp";
    static constexpr auto fields() {
        using R = commands::InstalledApp;
        return std::make_tuple(Field<R, std::string>{"id", &R::id},
                               Field<R, std::string>{"name", &R::name},
                               Field<R, std::string>{"launchTarget", &R::launchTarget},
                               Field<R, bool>{"isFileSystem", &R::isFileSystem},
                               Field<R, std::optional<std::string>>{"revealPath", &R::revealPath},
                               Field<R, std::string>{"displayPath", &R::displayPath},
                               Field<R, uint64_t>{"size", &R::size},
                               Field<R, uint64_t>{"createdUnix", &R::createdUnix},
                               Field<R, uint64_t>{"modifiedUnix", &R::modifiedUnix});
    }
};

}  // namespace kavo

namespace kavo::commands {

// Whether a page path names a launchable file: its extension, without case, is "desktop".
bool is_launchable_extension(std::string_view page_path);

// One JSON array of RawInstalledApp, with white space around it only; the first bad element
// fails the whole list.
Result<std::vector<RawInstalledApp>> read_raw_installed_app_list(std::string_view json);

// Whether `a` comes before `b`: names compared with ASCII letters lower-cased, then launch
// targets as they are, both byte by byte.
bool compare_installed_apps(const InstalledApp& a, const InstalledApp& b);

// Trims, drops entries with an empty name or path and every later entry whose path equals an
// earlier one without ASCII case, reads the reveal path's metadata, and sorts stably.
std::vector<InstalledApp> build_installed_apps(const std::vector<RawInstalledApp>& raw);

// Runs the lister (argv) with its output captured and answers its list, or the failure text of
// a lister that could not run, failed, or printed something other than a list.
Result<std::vector<InstalledApp>> discover_installed_apps(const std::vector<std::string>& lister);

}  // namespace kavo::commands
