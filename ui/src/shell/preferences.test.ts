import { describe, expect, it } from 'vitest';
import { PREFERENCE_KEYS, readPreferences, writePreference, type Preferences } from './preferences';

function store(entries: Record<string, string> = {}) {
  const items = new Map(Object.entries(entries));
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
  };
}

const DEFAULTS: Preferences = {
  themeMode: 'dark',
  themePreset: 'slate-glass',
  showPreviews: true,
  searchMetricsHidden: false,
  quickResultsPaneRatio: 0.42,
  includeFolders: false,
  includeAllDrives: false,
  includeInstalledApps: false,
  searchLimit: 200,
  recentActivity: [],
  recentActivityEnabled: true,
};

describe('readPreferences', () => {
  it('gives the defaults for an empty store', () => {
    expect(readPreferences(store())).toEqual(DEFAULTS);
  });

  it.each<[keyof Preferences, string, unknown]>([
    ['themeMode', 'light', 'light'],
    ['themeMode', 'Light', 'dark'],
    ['themePreset', 'graphite', 'slate-glass'],
    ['themePreset', 'ember', 'ember'],
    ['themePreset', 'Ember', 'slate-glass'],
    ['themePreset', 'toString', 'slate-glass'],
    ['showPreviews', '0', false],
    ['showPreviews', 'false', true],
    ['searchMetricsHidden', '1', true],
    ['searchMetricsHidden', 'true', false],
    ['quickResultsPaneRatio', '0.5', 0.5],
    ['quickResultsPaneRatio', '9', 0.8],
    ['quickResultsPaneRatio', '-1', 0.2],
    ['quickResultsPaneRatio', '', 0.42],
    ['quickResultsPaneRatio', 'wide', 0.42],
    ['includeFolders', '1', true],
    ['includeAllDrives', 'yes', false],
    ['includeInstalledApps', '1', true],
    ['searchLimit', '7000', 5000],
    ['searchLimit', 'letters', 200],
    ['searchLimit', '', 200],
    ['searchLimit', '450.7', 450],
    ['searchLimit', '12', 200],
    ['recentActivity', '[{"kind":"query"}]', [{ kind: 'query' }]],
    ['recentActivity', '{"kind":"query"}', []],
    ['recentActivity', '[{', []],
    ['recentActivityEnabled', '0', false],
  ])('%s stored as %j reads %j', (name, text, value) => {
    expect(readPreferences(store({ [PREFERENCE_KEYS[name]]: text }))[name]).toEqual(value);
  });

  it('reads the defaults when the store refuses every read', () => {
    const refusing = {
      getItem: () => {
        throw new DOMException('denied', 'SecurityError');
      },
      setItem: () => {},
    };
    expect(readPreferences(refusing)).toEqual(DEFAULTS);
  });
});

describe('writePreference', () => {
  it.each<[keyof Preferences, unknown, string]>([
    ['themePreset', 'slate-glass', 'slate-glass'],
    ['includeFolders', true, '1'],
    ['showPreviews', false, '0'],
    ['searchLimit', 450, '450'],
    ['quickResultsPaneRatio', 0.42, '0.42'],
    ['recentActivity', [{ kind: 'query' }], '[{"kind":"query"}]'],
  ])('stores %s %j as %j', (name, value, text) => {
    const target = store();
    expect(writePreference(target, name, value as never)).toBe(true);
    expect(target.items.get(PREFERENCE_KEYS[name])).toBe(text);
  });

  it('answers false, without throwing, when the store refuses the write', () => {
    const full = {
      getItem: () => null,
      setItem: () => {
        throw new DOMException('quota', 'QuotaExceededError');
      },
    };
    expect(writePreference(full, 'recentActivity', [])).toBe(false);
  });
});
