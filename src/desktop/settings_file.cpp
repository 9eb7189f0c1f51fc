/*
 * Locates, loads and saves the desktop settings file. Loading never fails for its caller: each
 * failure is logged and gives the default state. The text is tried first as the full persisted
 * state and then as a bare settings record, and what is read is normalised before use. Saving
 * gathers the settings, the live layout and the mode from the runtime state, makes the folder,
 * then hands the JSON to write_own_file.
 */
#include "desktop/settings_file.h"

#include <system_error>

#include "base/own_file.h"
#include "base/text.h"

namespace kavo::desktop {
namespace {

std::string system_text(const std::error_code& error) { return error.message(); }

// The layout as the file keeps it: zero sizes drop it, small ones grow to the minimum.
std::optional<FullWindowLayoutSnapshot> checked_layout(
    std::optional<FullWindowLayoutSnapshot> layout) {
    // A missing layout, or one with a zero side, is dropped. Otherwise each side is raised to at
    // least 600 by 400, so a stored width of 300 comes back as 600 while a height of 900 stays.
    if (!layout || layout->width == 0 || layout->height == 0) return std::nullopt;
    layout->width = std::max<uint32_t>(layout->width, 600);
    layout->height = std::max<uint32_t>(layout->height, 400);
    return layout;
}

}  // namespace

Result<std::filesystem::path> desktop_settings_path(DesktopApp& app) {
    auto folder = app.app_data_folder();
    if (!folder) return Failure{folder.error()};
    return folder.value() / kSettingsFileName;
}

PersistedDesktopState load_desktop_settings(DesktopApp& app) {
    const auto path = desktop_settings_path(app);
    if (!path) {
        log_desktop_action_failure("resolve the desktop settings file", path.error());
        return {};
    }
    const Result<std::optional<std::string>> read = read_own_file(path.value());
    if (!read) {
        log_desktop_action_failure("read the desktop settings file", read.error());
        return {};
    }
    // An empty optional means there is no file, so the defaults come back without a log line.
    if (!read.value()) return {};
    const std::string& text = *read.value();
    // Bad UTF-8 counts as a read failure, not a parse failure, so it is logged under the read
    // action.
    if (!is_valid_utf8(text)) {
        log_desktop_action_failure("read the desktop settings file",
                                   "stream did not contain valid UTF-8");
        return {};
    }

    PersistedDesktopState state;
    // The full form is tried first; the text is read as a bare settings record only when that
    // fails.
    Result<PersistedDesktopState> full = read_persisted_desktop_state(text);
    if (full) {
        state = std::move(full.value());
    } else {
        Result<DesktopSettings> bare = read_desktop_settings_json(text);
        if (!bare) {
            // When both forms fail, the line names the full form's fault, not the bare one's.
            log_desktop_action_failure("parse the desktop settings file", full.error());
            return {};
        }
        state.settings = std::move(bare.value());
    }
    // Applied to whichever form was read, so both give settings in the same normalised shape.
    state.settings = normalize_desktop_settings(std::move(state.settings));
    state.lastFullWindowLayout = checked_layout(state.lastFullWindowLayout);
    return state;
}

Result<> persist_desktop_state(DesktopApp& app) {
    DesktopRuntimeState& runtime = app.desktop_state();
    // Every piece of state is read before the filesystem is touched, so a lock failure leaves the
    // old file as it was.
    const auto layout = runtime.live_full_window_layout.copy();
    if (!layout) return Failure{kLayoutLockFailed};
    auto settings = read_desktop_settings(app);
    if (!settings) return Failure{settings.error()};
    const WindowMode mode = current_window_mode(app);
    const auto path = desktop_settings_path(app);
    if (!path) return Failure{path.error()};
    const auto& file = path.value();

    std::error_code error;
    // The data folder may not exist yet on a first save.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return Failure{system_text(error)};

    const PersistedDesktopState state{settings.value(), *layout, mode};
    return write_own_file(file, persisted_desktop_state_json(state));
}

}  // namespace kavo::desktop
