#include "installed_apps/app_discovery.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>

#include "base/page_paths.h"
#include "base/process_launcher.h"
#include "base/text.h"

namespace kavo::commands {

namespace {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

uint64_t unix_seconds(const statx_timestamp& t) { return t.tv_sec > 0 ? uint64_t(t.tv_sec) : 0; }

// Size, creation and last-write time of the file at a page path, following links; zeros when
// they cannot be read.
void read_file_times(const std::string& page_path, InstalledApp& app) {
    const std::optional<std::filesystem::path> native = paths::to_native(page_path);
    struct statx st {};
    if (!native ||
        ::statx(AT_FDCWD, native->c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        return;
    }
    app.size = st.stx_size;
    app.createdUnix = unix_seconds((st.stx_mask & STATX_BTIME) != 0 ? st.stx_btime : st.stx_ctime);
    app.modifiedUnix = unix_seconds(st.stx_mtime);
}

}  // namespace

bool is_launchable_extension(std::string_view page_path) {
    const std::string_view name = file_name_of(page_path);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    return ascii_lower(name.substr(dot + 1)) == "desktop";
}

Result<std::vector<RawInstalledApp>> read_raw_installed_app_list(std::string_view json) {
    return read_json<std::vector<RawInstalledApp>>(json);
}

bool compare_installed_apps(const InstalledApp& a, const InstalledApp& b) {
    const std::string name_a = ascii_lower(a.name);
    const std::string name_b = ascii_lower(b.name);
    // std::string compares its bytes as unsigned char, the shorter of two prefixes first.
    if (name_a != name_b) return name_a < name_b;
    return a.launchTarget < b.launchTarget;
}

std::vector<InstalledApp> build_installed_apps(const std::vector<RawInstalledApp>& raw) {
    std::vector<InstalledApp> apps;
    std::unordered_set<std::string> seen;
    for (const RawInstalledApp& entry : raw) {
        std::string name = trim_white_space(entry.name);
        std::string path = trim_white_space(entry.path);
        if (name.empty() || path.empty()) continue;
        const bool reveal =
            entry.isFileSystem && is_launchable_extension(path) && metadata_of(path).has_value();
        if (!seen.insert(ascii_lower(path)).second) continue;
        InstalledApp app;
        app.id = path;
        app.name = std::move(name);
        app.launchTarget = path;
        app.isFileSystem = entry.isFileSystem;
        if (reveal) {
            app.revealPath = path;
            read_file_times(path, app);
        }
        app.displayPath = reveal ? path : "Installed app";
        apps.push_back(std::move(app));
    }
    std::stable_sort(apps.begin(), apps.end(), compare_installed_apps);
    return apps;
}

Result<std::vector<InstalledApp>> discover_installed_apps(const std::vector<std::string>& lister) {
    Result<ProcessOutput> ran = run_capturing(lister);
    if (!ran) return Failure{"Failed to run PowerShell for installed apps: " + ran.error()};
    const ProcessOutput& out = ran.value();
    if (out.exit_code != 0) {
        const std::string errors = trim_white_space(valid_utf8(out.errors));
        if (errors.empty()) return Failure{"PowerShell app discovery failed."};
        return Failure{"PowerShell app discovery failed: " + errors};
    }
    const std::string payload = trim_white_space(valid_utf8(out.output));
    if (payload.empty()) return std::vector<InstalledApp>{};
    Result<std::vector<RawInstalledApp>> raw = read_raw_installed_app_list(payload);
    if (!raw) return Failure{"Invalid installed app payload: " + raw.error()};
    return build_installed_apps(raw.value());
}

}  // namespace kavo::commands
