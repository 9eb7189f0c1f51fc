import { describe, expect, it } from 'vitest';
import html from '../../index.html?raw';
import { presetById, THEME_PRESETS, THEME_PROPERTIES, type ThemePreset } from './presets';
import { themeSyncArgs } from './theme';

const MODES = ['dark', 'light'] as const;
const palettes = THEME_PRESETS.flatMap((preset) =>
  MODES.map((mode) => [preset.id, mode, preset[mode]] as const),
);

describe('theme presets', () => {
  it('lists the nine presets in gallery order', () => {
    expect(THEME_PRESETS.map((preset) => preset.id)).toEqual([
      'slate-glass',
      'slate',
      'modern',
      'metro',
      'nordic',
      'aurora',
      'ember',
      'cedar',
      'solar',
    ]);
  });

  it.each(palettes)(
    '%s %s sets the same 22 properties, the window colours as #rrggbb',
    (_id, _mode, palette) => {
      expect(Object.keys(palette).sort()).toEqual([...THEME_PROPERTIES].sort());
      expect(THEME_PROPERTIES).toHaveLength(22);
      for (const value of Object.values(palette))
        expect(value).toMatch(/^(#[0-9a-f]{6}|rgba\(|linear-gradient\(|0 \d+px)/);
      expect(palette['--bg-deep']).toMatch(/^#[0-9a-f]{6}$/);
      expect(palette['--text-main']).toMatch(/^#[0-9a-f]{6}$/);
    },
  );

  // Spot values taken from the palette tables by hand, one per kind of notation.
  it.each<[string, 'dark' | 'light', string, string]>([
    ['slate-glass', 'dark', '--panel', 'rgba(22, 27, 34, 0.8)'],
    [
      'slate',
      'dark',
      '--surface-toolbar',
      'linear-gradient(180deg, rgba(34, 40, 49, 0.92), rgba(25, 30, 38, 0.8))',
    ],
    ['metro', 'light', '--panel-shadow', '0 22px 46px rgba(60, 83, 121, 0.12)'],
    ['solar', 'light', '--highlight-bg', 'rgba(184, 143, 31, 0.18)'],
    ['ember', 'dark', '--text-muted', '#d2a894'],
    ['modern', 'light', '--surface-strong', 'rgba(255, 255, 255, 0.99)'],
    ['slate-glass', 'light', '--surface-strong', '#ffffff'],
  ])('%s %s %s is %s', (id, mode, property, value) => {
    expect(presetById(id)[mode][property as keyof ThemePreset['dark']]).toBe(value);
  });

  it('the pre-paint table of index.html agrees with the palettes, except slate dark --bg-mid', () => {
    const table = html.match(/var table = (\{[\s\S]*?\});/)![1];
    const prePaint = new Function(`return ${table}`)() as Record<string, Record<string, string[]>>;
    expect(Object.keys(prePaint)).toEqual(['slate', 'aurora', 'nordic', 'ember', 'cedar', 'solar']);
    for (const [id, modes] of Object.entries(prePaint)) {
      for (const mode of MODES) {
        const palette = presetById(id)[mode];
        const expected = [
          palette['--bg-deep'],
          palette['--bg-mid'],
          palette['--body-glow-a'],
          palette['--body-glow-b'],
        ];
        if (id === 'slate' && mode === 'dark') expected[1] = '#0b1117';
        expect(modes[mode], `${id} ${mode}`).toEqual(expected);
      }
    }
  });

  it('an unknown id falls back to slate-glass', () => {
    expect(presetById('graphite').id).toBe('slate-glass');
  });

  it('hands the window --bg-deep and --text-main', () => {
    expect(themeSyncArgs('light', presetById('cedar').light)).toEqual({
      themeMode: 'light',
      backgroundColor: '#eff7f1',
      titleBarColor: '#eff7f1',
      titleBarTextColor: '#1d3428',
    });
  });
});
