#include "settings_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace kavo::desktop {
namespace {

bool is_utf8(std::string_view text) {
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t extra;
        uint32_t cp;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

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

Answer<std::filesystem::path> desktop_settings_path(DesktopApp& app) {
    auto folder = app.app_data_folder();
    if (const Failure* failed = failure_of(folder)) return *failed;
    return std::get<std::filesystem::path>(folder) / kSettingsFileName;
}

PersistedDesktopState load_desktop_settings(DesktopApp& app) {
    const auto path = desktop_settings_path(app);
    if (const Failure* failed = failure_of(path)) {
        log_desktop_action_failure("resolve the desktop settings file", failed->message);
        return {};
    }
    const auto& file = std::get<std::filesystem::path>(path);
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
    if (!is_utf8(text)) {
        log_desktop_action_failure("read the desktop settings file",
                                   "stream did not contain valid UTF-8");
        return {};
    }

    PersistedDesktopState state;
    auto full = read_persisted_desktop_state(text);
    if (auto* read = std::get_if<PersistedDesktopState>(&full)) {
        state = std::move(*read);
    } else {
        auto bare = read_desktop_settings_json(text);
        if (auto* settings = std::get_if<DesktopSettings>(&bare)) {
            state.settings = std::move(*settings);
        } else {
            log_desktop_action_failure("parse the desktop settings file",
                                       std::get<std::string>(full));
            return {};
        }
    }
    state.settings = normalize_desktop_settings(std::move(state.settings));
    state.lastFullWindowLayout = checked_layout(state.lastFullWindowLayout);
    return state;
}

Status persist_desktop_state(DesktopApp& app) {
    DesktopRuntimeState& runtime = app.desktop_state();
    const auto layout = runtime.live_full_window_layout.copy();
    if (!layout) return kLayoutLockFailed;
    auto settings = read_desktop_settings(app);
    if (const Failure* failed = failure_of(settings)) return failed->message;
    const WindowMode mode = current_window_mode(app);
    const auto path = desktop_settings_path(app);
    if (const Failure* failed = failure_of(path)) return failed->message;
    const auto& file = std::get<std::filesystem::path>(path);

    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return system_text(error);

    const PersistedDesktopState state{std::get<DesktopSettings>(settings), *layout, mode};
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
            return std::generic_category().message(err ? err : EIO);
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return system_text(error);
    }
    return std::nullopt;
}

}  // namespace kavo::desktop
