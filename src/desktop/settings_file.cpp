#include "desktop/settings_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "base/text.h"

namespace kavo::desktop {
namespace {

std::string system_text(const std::error_code& error) { return error.message(); }

// The layout as the file keeps it: zero sizes drop it, small ones grow to the minimum.
std::optional<FullWindowLayoutSnapshot> checked_layout(
    std::optional<FullWindowLayoutSnapshot> layout) {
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
    const auto& file = path.value();
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) return {};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || in.bad()) {
        const int err = errno;
        log_desktop_action_failure("read the desktop settings file",
                                   std::generic_category().message(err ? err : EIO));
        return {};
    }
    const std::string text = bytes.str();
    if (!is_valid_utf8(text)) {
        log_desktop_action_failure("read the desktop settings file",
                                   "stream did not contain valid UTF-8");
        return {};
    }

    PersistedDesktopState state;
    Result<PersistedDesktopState> full = read_persisted_desktop_state(text);
    if (full) {
        state = std::move(full.value());
    } else {
        Result<DesktopSettings> bare = read_desktop_settings_json(text);
        if (!bare) {
            log_desktop_action_failure("parse the desktop settings file", full.error());
            return {};
        }
        state.settings = std::move(bare.value());
    }
    state.settings = normalize_desktop_settings(std::move(state.settings));
    state.lastFullWindowLayout = checked_layout(state.lastFullWindowLayout);
    return state;
}

Result<> persist_desktop_state(DesktopApp& app) {
    DesktopRuntimeState& runtime = app.desktop_state();
    const auto layout = runtime.live_full_window_layout.copy();
    if (!layout) return Failure{kLayoutLockFailed};
    auto settings = read_desktop_settings(app);
    if (!settings) return Failure{settings.error()};
    const WindowMode mode = current_window_mode(app);
    const auto path = desktop_settings_path(app);
    if (!path) return Failure{path.error()};
    const auto& file = path.value();

    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return Failure{system_text(error)};

    const PersistedDesktopState state{settings.value(), *layout, mode};
    const std::string text = persisted_desktop_state_json(state);
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            const int err = errno;
            std::filesystem::remove(temporary, error);
            return Failure{std::generic_category().message(err ? err : EIO)};
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return Failure{system_text(error)};
    }
    return {};
}

}  // namespace kavo::desktop
