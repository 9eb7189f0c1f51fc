// desktop-settings.json in the application's data folder: reading, normalising and writing.
#pragma once

#include <filesystem>
#include <variant>

#include "desktop/desktop_state.h"

namespace kavo::desktop {

inline constexpr const char* kSettingsFileName = "desktop-settings.json";

Result<std::filesystem::path> desktop_settings_path(DesktopApp& app);

// Never fails: a failure is logged and gives the defaults (a missing file without a log line).
PersistedDesktopState load_desktop_settings(DesktopApp& app);

// Writes the settings, the live full-window layout and the mode. The file is replaced whole
// through its links, keeping its mode (base/own_file.h), so a failed write never leaves a broken
// file.
Result<> persist_desktop_state(DesktopApp& app);

}  // namespace kavo::desktop
