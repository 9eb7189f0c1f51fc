import { afterEach, describe, expect, it, vi } from 'vitest';
import html from '../index.html?raw';

// The pre-paint script exactly as index.html carries it.
const inline = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(([, text]) => text);
const runPrePaint = new Function(inline[0]) as () => void;

function painted() {
  const root = document.documentElement;
  return {
    theme: root.getAttribute('data-theme'),
    preset: root.getAttribute('data-theme-preset'),
    bgDeep: root.style.getPropertyValue('--bg-deep'),
    bgMid: root.style.getPropertyValue('--bg-mid'),
    glowA: root.style.getPropertyValue('--body-glow-a'),
    glowB: root.style.getPropertyValue('--body-glow-b'),
  };
}

const SLATE_DARK = {
  theme: 'dark',
  preset: 'slate',
  bgDeep: '#171b22',
  bgMid: '#0b1117',
  glowA: 'rgba(86, 123, 184, 0.18)',
  glowB: 'rgba(122, 179, 255, 0.16)',
};

afterEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
  document.documentElement.removeAttribute('data-theme-preset');
  document.documentElement.removeAttribute('style');
});

describe('index.html pre-paint', () => {
  it.each([
    ['an empty store', {}, SLATE_DARK],
    [
      'light aurora',
      { kavosearch_theme_mode: 'light', kavosearch_theme_preset: 'aurora' },
      {
        theme: 'light',
        preset: 'aurora',
        bgDeep: '#eef4ff',
        bgMid: '#d8e6fb',
        glowA: 'rgba(58, 124, 227, 0.24)',
        glowB: 'rgba(71, 190, 150, 0.2)',
      },
    ],
    [
      'a mode other than exactly "light"',
      { kavosearch_theme_mode: 'LIGHT', kavosearch_theme_preset: 'solar' },
      {
        theme: 'dark',
        preset: 'solar',
        bgDeep: '#15120b',
        bgMid: '#2a2417',
        glowA: 'rgba(212, 164, 70, 0.18)',
        glowB: 'rgba(244, 214, 115, 0.14)',
      },
    ],
    ['a preset without a pre-paint entry', { kavosearch_theme_preset: 'slate-glass' }, SLATE_DARK],
    ['the former preset id', { kavosearch_theme_preset: 'graphite' }, SLATE_DARK],
    ['a name every object inherits', { kavosearch_theme_preset: 'constructor' }, SLATE_DARK],
  ])('paints %s', (_name, stored: Record<string, string>, expected) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    runPrePaint();
    expect(painted()).toEqual(expected);
  });

  it('leaves the style sheet palette in place when storage is refused', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(runPrePaint).not.toThrow();
    expect(painted()).toMatchObject({ theme: null, preset: null, bgMid: '' });
  });
});
