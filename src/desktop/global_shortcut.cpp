#include "desktop/global_shortcut.h"

#include "desktop/tray_actions.h"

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
Result<> release_recorded(GlobalHotkeys& hotkeys, const std::string& recorded) {
    Result<Shortcut> parsed = parse_shortcut(recorded);
    if (parsed && hotkeys.is_registered(parsed.value()))
        return hotkeys.unregister_shortcut(parsed.value());
    return {};
}

}  // namespace

Result<std::string> register_global_shortcut(DesktopApp& app, const DesktopSettings& settings) {
    const ShortcutCheck check = validate_shortcut(settings.shortcut);
    if (!check.canonical) return Failure{check.message};
    const std::string& canonical = *check.canonical;
    GlobalHotkeys& hotkeys = app.global_hotkeys();
    Result<> done;

    if (settings.shortcutEnabled) {
        Result<Shortcut> parsed = parse_shortcut(canonical);
        if (!parsed) return Failure{parsed.error()};
        const Shortcut& wanted = parsed.value();
        const bool locked = app.desktop_state().active_shortcut.update([&](auto& active) {
            if (active && equal_ignoring_ascii_case(*active, canonical) &&
                hotkeys.is_registered(wanted))
                return;
            if (active && !equal_ignoring_ascii_case(*active, canonical))
                if (!(done = release_recorded(hotkeys, *active))) return;
            if (!hotkeys.is_registered(wanted)) {
                done = hotkeys.register_shortcut(
                    wanted,
                    [&app, canonical](const Shortcut& pressed, GlobalHotkeys::KeyState state) {
                        handle_quick_window_shortcut(canonical, app, pressed, state);
                    });
                if (!done) return;
            }
            active = canonical;
        });
        if (!locked) return Failure{kShortcutLockFailed};
    } else {
        const bool locked = app.desktop_state().active_shortcut.update([&](auto& active) {
            if (active && !(done = release_recorded(hotkeys, *active))) return;
            active.reset();
        });
        if (!locked) return Failure{kShortcutLockFailed};
    }
    if (!done) return Failure{done.error()};
    return canonical;
}

void handle_quick_window_shortcut(const std::string& registered_text, DesktopApp& app,
                                  const Shortcut&, GlobalHotkeys::KeyState state) {
    if (state == GlobalHotkeys::KeyState::released) return;
    if (Result<> toggled = toggle_quick_window(app); !toggled)
        log_desktop_action_failure("toggle the quick window with " + registered_text,
                                   toggled.error());
}

}  // namespace kavo::desktop
