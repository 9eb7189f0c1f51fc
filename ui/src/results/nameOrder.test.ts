import { describe, expect, it } from 'vitest';
import { compareNames } from './order';
import { NameOrder } from './nameOrder';

/** The dense ranks of a full sort of the names, the order every call must agree with. */
function fullRanks(names: readonly string[]): number[] {
  const distinct = [...new Set(names)].sort(compareNames);
  const groupOf = new Map<string, number>();
  let group = -1;
  distinct.forEach((name, at) => {
    if (at === 0 || compareNames(distinct[at - 1], name) !== 0) group += 1;
    groupOf.set(name, group);
  });
  return names.map((name) => groupOf.get(name)!);
}

describe('NameOrder', () => {
  it.each([
    ['one list', [['b.txt', 'a.txt', 'c.txt']]],
    ['equal names under case and accents', [['Résumé', 'resume', 'RESUME', 'b', 'a']]],
    ['a repeated name', [['x', 'y', 'x', 'x']]],
    [
      'the same list again',
      [
        ['b', 'a'],
        ['b', 'a'],
      ],
    ],
    [
      'a new list of other names',
      [
        ['b', 'd'],
        ['a', 'c', 'e'],
      ],
    ],
    [
      'a list mixing met and new names',
      [
        ['b', 'd', 'f'],
        ['a', 'd', 'e', 'g'],
      ],
    ],
    [
      'new names equal to met ones, on either side of them',
      [
        ['B', 'd', 'D2'],
        ['b', 'à', 'A', 'D', 'c'],
      ],
    ],
    ['an empty list between', [['b', 'a'], [], ['c', 'b']]],
  ])('ranks as a full sort would, for %s', (_name, lists) => {
    const order = new NameOrder(compareNames, 100);
    for (const names of lists) expect([...order.ranks(names)]).toEqual(fullRanks(names));
  });

  it('stays right once it forgets the names beyond what it keeps', () => {
    const order = new NameOrder(compareNames, 4);
    const lists = [
      ['e', 'f', 'g'],
      ['a', 'b', 'c'],
      ['C', 'g', 'd', 'A'],
      ['f', 'b', 'e'],
    ];
    for (const names of lists) expect([...order.ranks(names)]).toEqual(fullRanks(names));
  });

  it('collates only the names new to it', () => {
    let compares = 0;
    const counting = (a: string, b: string) => {
      compares += 1;
      return compareNames(a, b);
    };
    const names = Array.from({ length: 1000 }, (_, at) => `file-${at}.txt`);
    const order = new NameOrder(counting, 5000);
    order.ranks(names);
    compares = 0;
    expect([...order.ranks(names.slice(0, 900))]).toEqual(fullRanks(names.slice(0, 900)));
    expect(compares).toBe(0);
    order.ranks([...names, 'new.txt']);
    // A binary search for the new name and its two neighbours.
    expect(compares).toBeLessThan(20);
  });
});
