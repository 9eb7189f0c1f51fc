// The desktop settings as the Settings view edits them: a saved copy and a working copy.
import type { DesktopSettings } from '../api';

export const DEFAULT_SHORTCUT = 'Alt+Shift+S';

export const DEFAULT_DESKTOP_SETTINGS: DesktopSettings = {
  backgroundModeEnabled: true,
  shortcutEnabled: true,
  shortcut: DEFAULT_SHORTCUT,
  rememberWindowBounds: true,
};

/** A settings record from the command layer as the page keeps it. */
export function normalizeDesktopSettings(
  received: Partial<DesktopSettings> | null | undefined,
): DesktopSettings {
  const shortcut = typeof received?.shortcut === 'string' ? received.shortcut.trim() : '';
  return {
    backgroundModeEnabled: Boolean(received?.backgroundModeEnabled),
    shortcutEnabled: Boolean(received?.shortcutEnabled),
    shortcut: shortcut || DEFAULT_SHORTCUT,
    rememberWindowBounds:
      typeof received?.rememberWindowBounds === 'boolean' ? received.rememberWindowBounds : true,
  };
}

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

/**
 * The background switch's note. Without a system tray closing the window quits whatever the switch
 * says; the switch still edits the saved choice, for a desktop that has one.
 */
export function backgroundModeNote(trayAbsent: boolean): string {
  return trayAbsent
    ? 'This desktop has no system tray, so clicking the window X button quits KavoSearch. The choice is kept for a desktop that has one.'
    : 'When enabled, clicking the window X button hides KavoSearch to the tray instead of quitting.';
}
