import { describe, expect, it } from 'vitest';
import { highlightMatches } from './highlight';

const marked = (text: string, query: string) =>
  highlightMatches(text, query)
    .map((run) => (run.match ? `[${run.text}]` : run.text))
    .join('');

describe('highlightMatches', () => {
  it.each([
    ['report.txt', 'report', '[report].txt'],
    ['My Report REPORT', ' report ', 'My [Report] [REPORT]'],
    ['aaaa', 'aa', '[aa][aa]'],
    ['aaa', 'aa', '[aa]a'],
    ['notes.txt', 'xyz', 'notes.txt'],
    ['notes.txt', '   ', 'notes.txt'],
    // Lower-casing İ gives two units; positions still fall on the text as written.
    ['İstanbul report', 'report', 'İstanbul [report]'],
  ])('%j with %j', (text, query, shown) => {
    expect(marked(text, query)).toBe(shown);
  });

  it('keeps markup in names as text', () => {
    expect(highlightMatches('<img src=x onerror=alert(1)>.txt', 'img')).toEqual([
      { text: '<', match: false },
      { text: 'img', match: true },
      { text: ' src=x onerror=alert(1)>.txt', match: false },
    ]);
  });
});
