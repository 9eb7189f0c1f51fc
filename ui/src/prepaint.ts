// The stored theme on the document before the first render, so that the root shows in its
// colours from its first frame on; the inline pre-paint of index.html covers only the page
// background, and the root component applies the same theme again once mounted.
import { pageStorage, readPreferences, type PreferenceStore } from './shell/preferences';
import { presetById } from './themes/presets';
import { applyTheme } from './themes/theme';

export function applyStoredTheme(root: HTMLElement, store: PreferenceStore = pageStorage()): void {
  const { themeMode, themePreset } = readPreferences(store);
  applyTheme(root, themeMode, presetById(themePreset));
}
