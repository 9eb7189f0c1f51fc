import { describe, expect, it } from 'vitest';
import { readableText } from './text';

describe('readableText', () => {
  it.each([
    ['plain text stays', 'C:\\data\\report.txt', 'C:\\data\\report.txt'],
    ['a carried backslash shows as one', 'back\uf05cslash.txt', 'back\\slash.txt'],
    ['a carried byte of broken UTF-8 shows as U+FFFD', 'bad\uf0ffname.txt', 'bad\ufffdname.txt'],
    ['the lowest and highest carried bytes', '\uf080\uf0c3\uf0ff', '\ufffd\ufffd\ufffd'],
    ['carried printable ASCII shows as itself', '\uf020\uf041\uf07e', ' A~'],
    ['carried control characters show as U+FFFD', '\uf000\uf00a\uf01f\uf07f', '\ufffd'.repeat(4)],
    ['the units around the range stay', '\uefff\uf100\ufffd', '\uefff\uf100\ufffd'],
    ['real non-ASCII text stays', 'Größe ü 名前 😀', 'Größe ü 名前 😀'],
    ['empty', '', ''],
  ])('%s', (_name, raw, shown) => {
    expect(readableText(raw)).toBe(shown);
    expect(readableText(raw)).toHaveLength(raw.length);
  });
});
