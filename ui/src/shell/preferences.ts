// The eleven preferences the page keeps in local storage: their keys, how a stored text is read,
// and how a value is written back.
import type { ThemeMode } from '../api';
import { clampSearchLimit, DEFAULT_SEARCH_LIMIT } from '../common/limits';
import { readPresetId, type PresetId } from '../themes/presets';

export interface Preferences {
  themeMode: ThemeMode;
  themePreset: PresetId;
  showPreviews: boolean;
  searchMetricsHidden: boolean;
  quickResultsPaneRatio: number;
  includeFolders: boolean;
  includeAllDrives: boolean;
  includeInstalledApps: boolean;
  searchLimit: number;
  /** Parsed but not yet cleaned: the recent-activity view makes its entries of it. */
  recentActivity: unknown[];
  recentActivityEnabled: boolean;
}

export type PreferenceName = keyof Preferences;

export const PREFERENCE_KEYS: { readonly [K in PreferenceName]: string } = {
  themeMode: 'kavosearch_theme_mode',
  themePreset: 'kavosearch_theme_preset',
  showPreviews: 'kavosearch_show_previews',
  searchMetricsHidden: 'kavosearch_search_metrics_hidden',
  quickResultsPaneRatio: 'kavosearch_quick_results_pane_ratio',
  includeFolders: 'kavosearch_include_folders',
  includeAllDrives: 'kavosearch_include_all_drives',
  includeInstalledApps: 'kavosearch_include_installed_apps',
  searchLimit: 'kavosearch_search_limit',
  recentActivity: 'kavosearch_recent_activity',
  recentActivityEnabled: 'kavosearch_recent_activity_enabled',
};

const onUnlessZero = (text: string | null) => text !== '0';
const onlyWhenOne = (text: string | null) => text === '1';

function readRatio(text: string | null): number {
  if (text === null || text === '') return 0.42;
  const value = Number(text);
  return Number.isFinite(value) ? Math.min(0.8, Math.max(0.2, value)) : 0.42;
}

function readLimit(text: string | null): number {
  if (text === null || text === '') return DEFAULT_SEARCH_LIMIT;
  return clampSearchLimit(Number(text));
}

function readList(text: string | null): unknown[] {
  if (text === null) return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value : [];
  } catch {
    return [];
  }
}

const READERS: { readonly [K in PreferenceName]: (text: string | null) => Preferences[K] } = {
  themeMode: (text) => (text === 'light' ? 'light' : 'dark'),
  themePreset: readPresetId,
  showPreviews: onUnlessZero,
  searchMetricsHidden: onlyWhenOne,
  quickResultsPaneRatio: readRatio,
  includeFolders: onlyWhenOne,
  includeAllDrives: onlyWhenOne,
  includeInstalledApps: onlyWhenOne,
  searchLimit: readLimit,
  recentActivity: readList,
  recentActivityEnabled: onUnlessZero,
};

/** The stored form of a value. */
export function preferenceText<K extends PreferenceName>(name: K, value: Preferences[K]): string {
  if (typeof value === 'boolean') return value ? '1' : '0';
  if (name === 'recentActivity') return JSON.stringify(value);
  return String(value);
}

/** Storage that can refuse: reads and writes that throw fall back to no value and no write. */
export interface PreferenceStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function safeGet(store: PreferenceStore, key: string): string | null {
  try {
    return store.getItem(key);
  } catch {
    return null;
  }
}

export function readPreferences(store: PreferenceStore): Preferences {
  const out = {} as Record<PreferenceName, unknown>;
  for (const name of Object.keys(READERS) as PreferenceName[]) {
    out[name] = READERS[name](safeGet(store, PREFERENCE_KEYS[name]));
  }
  return out as unknown as Preferences;
}

/**
 * Writes one preference. A refused write (quota filled, storage off) leaves the value in the
 * page's memory only; it answers whether the write went through.
 */
export function writePreference<K extends PreferenceName>(
  store: PreferenceStore,
  name: K,
  value: Preferences[K],
): boolean {
  try {
    store.setItem(PREFERENCE_KEYS[name], preferenceText(name, value));
    return true;
  } catch {
    return false;
  }
}

/** The page's local storage, or none when the page may not reach it. */
export function pageStorage(): PreferenceStore {
  try {
    return window.localStorage;
  } catch {
    return { getItem: () => null, setItem: () => {} };
  }
}
