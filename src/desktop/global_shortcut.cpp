#include "global_shortcut.h"

#include "settings_file.h"
#include "tray_actions.h"
#include "window_modes.h"

namespace kavo::desktop {
namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Unregisters a recorded shortcut that the service still holds for us.
Status release_recorded(GlobalHotkeys& hotkeys, const std::string& recorded) {
    auto parsed = parse_shortcut(recorded);
    if (auto* shortcut = std::get_if<Shortcut>(&parsed);
        shortcut && hotkeys.is_registered(*shortcut))
        return hotkeys.unregister_shortcut(*shortcut);
    return std::nullopt;
}

}  // namespace

Answer<std::string> register_global_shortcut(DesktopApp& app, const DesktopSettings& settings) {
    const ShortcutCheck check = validate_shortcut(settings.shortcut);
    if (!check.canonical) return Failure{check.message};
    const std::string& canonical = *check.canonical;
    GlobalHotkeys& hotkeys = app.global_hotkeys();
    std::optional<std::string> failure;

    if (settings.shortcutEnabled) {
        auto parsed = parse_shortcut(canonical);
        if (auto* error = std::get_if<std::string>(&parsed)) return Failure{*error};
        const Shortcut& wanted = std::get<Shortcut>(parsed);
        const bool locked = app.desktop_state().active_shortcut.update([&](auto& active) {
            if (active && equal_ignoring_ascii_case(*active, canonical) &&
                hotkeys.is_registered(wanted))
                return;
            if (active && !equal_ignoring_ascii_case(*active, canonical))
                if ((failure = release_recorded(hotkeys, *active))) return;
            if (!hotkeys.is_registered(wanted)) {
                failure = hotkeys.register_shortcut(
                    wanted,
                    [&app, canonical](const Shortcut& pressed, GlobalHotkeys::KeyState state) {
                        handle_quick_window_shortcut(canonical, app, pressed, state);
                    });
                if (failure) return;
            }
            active = canonical;
        });
        if (!locked) return Failure{kShortcutLockFailed};
    } else {
        const bool locked = app.desktop_state().active_shortcut.update([&](auto& active) {
            if (active && (failure = release_recorded(hotkeys, *active))) return;
            active.reset();
        });
        if (!locked) return Failure{kShortcutLockFailed};
    }
    if (failure) return Failure{*failure};
    return canonical;
}

void handle_quick_window_shortcut(const std::string& registered_text, DesktopApp& app,
                                  const Shortcut&, GlobalHotkeys::KeyState state) {
    if (state == GlobalHotkeys::KeyState::released) return;
    if (Status failed = toggle_quick_window(app))
        log_desktop_action_failure("toggle the quick window with " + registered_text, *failed);
}

Answer<std::string> update_desktop_settings(DesktopApp& app, const DesktopSettingsUpdate& update) {
    DesktopSettings settings{update.backgroundModeEnabled, update.shortcutEnabled, update.shortcut,
                             update.rememberWindowBounds};
    auto registered = register_global_shortcut(app, settings);
    if (const Failure* failed = failure_of(registered)) return *failed;
    settings.shortcut = std::get<std::string>(registered);
    if (Status failed = store_desktop_settings(app, settings)) return Failure{*failed};
    sync_window_state_tracking(app);
    const bool full = current_window_mode(app) == WindowMode::full;
    const Status saved = settings.rememberWindowBounds && full ? persist_desktop_layout(app)
                                                               : persist_desktop_state(app);
    if (saved) return Failure{*saved};
    return desktop_settings_json(settings);
}

}  // namespace kavo::desktop
