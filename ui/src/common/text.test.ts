import { describe, expect, it } from 'vitest';
import { readableText } from './text';

describe('readableText', () => {
  it.each([
    ['plain text stays', 'C:\\data\\report.txt', 'C:\\data\\report.txt'],
    ['a carried backslash shows as one', 'back\uf05cslash.txt', 'back\\slash.txt'],
    ['a carried byte of broken UTF-8 shows as U+FFFD', 'bad\uf0ffname.txt', 'bad\ufffdname.txt'],
    ['the lowest and highest carried bytes', '\uf080\uf0c3\uf0ff', '\ufffd\ufffd\ufffd'],
    [
      'other units of the range are text of their own',
      '\uf000\uf041\uf05b\uf05d\uf07f',
      '\uf000\uf041\uf05b\uf05d\uf07f',
    ],
    ['the units around the range stay', '\uefff\uf100\ufffd', '\uefff\uf100\ufffd'],
    ['real non-ASCII text stays', 'Größe ü 名前 😀', 'Größe ü 名前 😀'],
    ['empty', '', ''],
  ])('%s', (_name, raw, shown) => {
    expect(readableText(raw)).toBe(shown);
    expect(readableText(raw)).toHaveLength(raw.length);
  });
});
