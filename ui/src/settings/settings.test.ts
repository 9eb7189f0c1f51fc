import { describe, expect, it } from 'vitest';
import {
  backgroundModeNote,
  DEFAULT_DESKTOP_SETTINGS,
  desktopSettingsChanged,
  normalizeDesktopSettings,
  updateDesktopSettingsArgs,
} from './desktopSettings';
import { applyLimitText, describeLimitField } from './resultsLimit';

const n = (value: number) => value.toLocaleString();

describe('normalizeDesktopSettings', () => {
  it.each([
    [
      'a full record',
      {
        backgroundModeEnabled: true,
        shortcutEnabled: false,
        shortcut: ' Ctrl+K ',
        rememberWindowBounds: false,
      },
      {
        backgroundModeEnabled: true,
        shortcutEnabled: false,
        shortcut: 'Ctrl+K',
        rememberWindowBounds: false,
      },
    ],
    [
      'missing fields: switches off, remember on, default shortcut',
      {},
      {
        backgroundModeEnabled: false,
        shortcutEnabled: false,
        shortcut: 'Alt+Shift+S',
        rememberWindowBounds: true,
      },
    ],
    [
      'a blank shortcut and a remember that is no boolean',
      { shortcutEnabled: 1, shortcut: '   ', rememberWindowBounds: 'no' },
      {
        backgroundModeEnabled: false,
        shortcutEnabled: true,
        shortcut: 'Alt+Shift+S',
        rememberWindowBounds: true,
      },
    ],
    [
      'not an object',
      null,
      {
        backgroundModeEnabled: false,
        shortcutEnabled: false,
        shortcut: 'Alt+Shift+S',
        rememberWindowBounds: true,
      },
    ],
  ])('%s', (_name, raw, settings) => {
    expect(normalizeDesktopSettings(raw as Parameters<typeof normalizeDesktopSettings>[0])).toEqual(
      settings,
    );
  });
});

describe('desktopSettingsChanged', () => {
  const saved = { ...DEFAULT_DESKTOP_SETTINGS, shortcut: 'Ctrl+K' };
  it.each([
    ['the same', {}, false],
    ['blanks around the shortcut only', { shortcut: '  Ctrl+K ' }, false],
    ['another shortcut', { shortcut: 'Ctrl+J' }, true],
    ['background mode', { backgroundModeEnabled: false }, true],
    ['the shortcut switch', { shortcutEnabled: false }, true],
    ['remember bounds', { rememberWindowBounds: false }, true],
  ])('%s', (_name, edit, changed) => {
    expect(desktopSettingsChanged({ ...saved, ...edit }, saved)).toBe(changed);
  });
});

it.each([
  ['blanks', '  ', 'Alt+Shift+S'],
  ['a text with blanks around it', ' ctrl+K ', 'ctrl+K'],
])('a shortcut of %s is sent as %j', (_name, typed, sent) => {
  expect(
    updateDesktopSettingsArgs({
      ...DEFAULT_DESKTOP_SETTINGS,
      shortcut: typed,
      shortcutEnabled: false,
    }),
  ).toEqual({
    backgroundModeEnabled: true,
    shortcutEnabled: false,
    rememberWindowBounds: true,
    shortcut: sent,
  });
});

it.each([
  [
    'a tray',
    false,
    'When enabled, clicking the window X button hides KavoSearch to the tray instead of quitting.',
  ],
  [
    'no tray',
    true,
    'This desktop has no system tray, so clicking the window X button quits KavoSearch. The choice is kept for a desktop that has one.',
  ],
])('the background note with %s', (_name, trayAbsent, note) => {
  expect(backgroundModeNote(trayAbsent)).toBe(note);
});

describe('results per search', () => {
  it.each([
    [
      '250.7',
      250,
      true,
      `Pending update. Click Apply update to normalize this value to ${n(250)}.`,
      `Saved. Adjusted to ${n(250)} to keep the allowed range.`,
    ],
    [
      '100',
      200,
      true,
      `Pending update. Click Apply update to normalize this value to ${n(200)}.`,
      `Saved. Adjusted to ${n(200)} to keep the allowed range.`,
    ],
    [
      '7000',
      5000,
      true,
      `Pending update. Click Apply update to normalize this value to ${n(5000)}.`,
      `Saved. Adjusted to ${n(5000)} to keep the allowed range.`,
    ],
    [
      '1e3',
      1000,
      true,
      `Pending update. Click Apply update to normalize this value to ${n(1000)}.`,
      `Saved. New searches now start with ${n(1000)} results.`,
    ],
    [
      ' 450 ',
      450,
      false,
      `Pending update. Click Apply update to use ${n(450)} results by default.`,
      `Saved. New searches now start with ${n(450)} results.`,
    ],
  ])('%j proposes %s', (text, value, normalise, pendingLine, message) => {
    expect(describeLimitField(text, 200)).toMatchObject({
      proposed: value,
      pending: true,
      needsNormalising: normalise,
      pendingLine,
    });
    expect(applyLimitText(text)).toEqual({ ok: true, value, message });
  });

  it.each(['0', '', '   ', 'abc', '-5', 'Infinity'])(
    '%j is refused with the error line',
    (text) => {
      expect(describeLimitField(text, 200)).toMatchObject({
        proposed: null,
        pendingLine: 'Pending update. Enter a valid number, then click Apply update.',
      });
      expect(applyLimitText(text)).toEqual({
        ok: false,
        error: 'Enter a valid number between 200 and 5000.',
      });
    },
  );

  it.each([
    ['200', 200, false, false],
    ['200', 400, true, true],
    ['400', 400, false, true],
    ['250', 200, true, true],
  ])(
    'text %j with default %s: pending %s, reset possible %s',
    (text, defaultLimit, pending, reset) => {
      const field = describeLimitField(text, defaultLimit);
      expect(field.pending).toBe(pending);
      expect(field.resetPossible).toBe(reset);
      if (!pending) expect(field.pendingLine).toBeNull();
    },
  );
});
