// The desktop settings as the Settings view edits them: a saved copy and a working copy.
import type { DesktopSettings } from '../api';
import { DEFAULT_SHORTCUT } from '../shell/desktopSettings';

export function desktopSettingsChanged(working: DesktopSettings, saved: DesktopSettings): boolean {
  return (
    working.backgroundModeEnabled !== saved.backgroundModeEnabled ||
    working.shortcutEnabled !== saved.shortcutEnabled ||
    working.rememberWindowBounds !== saved.rememberWindowBounds ||
    working.shortcut.trim() !== saved.shortcut.trim()
  );
}

/** The shortcut that goes out on save: the typed text trimmed, the default when blank. */
export function shortcutToSend(working: DesktopSettings): string {
  return working.shortcut.trim() || DEFAULT_SHORTCUT;
}

/** The arguments of `update_desktop_settings`: the three switches and the shortcut to send. */
export function updateDesktopSettingsArgs(working: DesktopSettings) {
  return {
    backgroundModeEnabled: working.backgroundModeEnabled,
    shortcutEnabled: working.shortcutEnabled,
    rememberWindowBounds: working.rememberWindowBounds,
    shortcut: shortcutToSend(working),
  };
}
