/*
 * Applies a settings update. The shortcut is registered first, and its canonical text replaces the
 * given one. Then the settings are stored, window tracking is resynced and the state is saved. The
 * layout route is taken when bounds are remembered and the window is full.
 */
#include "desktop/settings_update.h"

#include "desktop/global_shortcut.h"
#include "desktop/settings_file.h"
#include "desktop/window_modes.h"

namespace kavo::desktop {

Result<std::string> update_desktop_settings(DesktopApp& app, const DesktopSettingsUpdate& update) {
    DesktopSettings settings{update.backgroundModeEnabled, update.shortcutEnabled, update.shortcut,
                             update.rememberWindowBounds};
    auto registered = register_global_shortcut(app, settings);
    // A refused or failed registration returns before the stored settings change.
    if (!registered) return Failure{registered.error()};
    settings.shortcut = registered.value();
    if (Result<> stored = store_desktop_settings(app, settings); !stored)
        return Failure{stored.error()};
    sync_window_state_tracking(app);
    const bool full = current_window_mode(app) == WindowMode::full;
    const Result<> saved = settings.rememberWindowBounds && full ? persist_desktop_layout(app)
                                                                 : persist_desktop_state(app);
    if (!saved) return Failure{saved.error()};
    return desktop_settings_json(settings);
}

}  // namespace kavo::desktop
