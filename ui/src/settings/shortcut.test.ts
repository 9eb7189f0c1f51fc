import { describe, expect, it } from 'vitest';
import { formatShortcutLabel } from './shortcut';

describe('formatShortcutLabel', () => {
  it.each([
    ['alt+shift+keys', 'Alt+Shift+S'],
    ['Meta+Digit1', 'Win+1'],
    ['super+KeyQ', 'Win+Q'],
    ['ctrl++F5', 'Ctrl+F5'],
    ['control+shift+KeyK', 'Ctrl+Shift+K'],
    [' Shift + Control + Alt + Super + Space ', 'Shift+Ctrl+Alt+Win+Space'],
    ['Alt+Shift+S', 'Alt+Shift+S'],
    ['alt+f12', 'Alt+F12'],
    // Only one letter or digit after the prefix is a key name.
    ['keyboard+digits', 'Keyboard+Digits'],
    ['alt+', 'Alt'],
    ['', ''],
  ])('%j reads %j', (shortcut, label) => {
    expect(formatShortcutLabel(shortcut)).toBe(label);
  });
});
