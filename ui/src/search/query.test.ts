import { describe, expect, it } from 'vitest';
import { searchPauseMs, stripQueryOperators } from './query';

describe('stripQueryOperators', () => {
  it.each([
    ['report', 'report', false],
    ['ext:pdf', '', false],
    ['src ext:ts;tsx', 'src', false],
    ['EXT:JPG holiday', 'holiday', false],
    ['ext:txt content:"invoice number"', '', true],
    ['a utf16becontent:x b', 'a b', true],
    ['Ansicontent:x', '', true],
    // No white space before it: no operator.
    ['aext:jpg', 'aext:jpg', false],
    // No value: the operator stays a word.
    ['ext: foo', 'ext: foo', false],
    ['ext:', 'ext:', false],
    // An unclosed quote falls back to the run of non-white-space.
    ['content:"a b', 'b', true],
    // A tab before an operator goes with it.
    ['one\text:x\ttwo', 'one two', false],
    ['  foo   bar  ', 'foo bar', false],
  ])('%j leaves %j', (query, text, hasContentOperator) => {
    expect(stripQueryOperators(query)).toEqual({ text, hasContentOperator });
  });

  it('gives the same answer on every call (no state left in the pattern)', () => {
    expect(stripQueryOperators('x ext:a')).toEqual(stripQueryOperators('x ext:a'));
  });
});

describe('searchPauseMs', () => {
  it.each([
    [false, false, 130],
    [false, true, 320],
    [true, false, 560],
    [true, true, 560],
  ])('content %s, size or date %s: %i ms', (content, filter, ms) => {
    expect(searchPauseMs(content, filter)).toBe(ms);
  });
});
