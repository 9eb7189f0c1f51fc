// Scores and the four orders of the result list.
import type { ResultItem, SortChoice } from '../common/types';
import type { RowTable } from './rows';

const collator = new Intl.Collator(undefined, { sensitivity: 'base' });

/** Names in the user's locale, without regard to case or accents. */
export const compareNames = (a: string, b: string) => collator.compare(a, b);

/** The score of lower-cased texts against a trimmed, lower-cased query `q`. */
function scoreOf(name: string, path: string, location: string, isApp: boolean, q: string) {
  if (!q) return 0;
  const bonus = isApp ? 500 : 0;
  if (name.startsWith(q)) return 10000 - name.length + bonus;
  const inName = name.indexOf(q);
  if (inName >= 0) return 7000 - inName + bonus;
  const inPath = path.indexOf(q);
  if (inPath >= 0) return 4000 - inPath + bonus;
  const inLocation = location.indexOf(q);
  if (inLocation >= 0) return 3000 - inLocation + bonus;
  return 0;
}

/** How well a row matches the operator-free query; 0 without a query or a match. */
export function relevanceScore(row: ResultItem, query: string): number {
  return scoreOf(
    row.name.toLowerCase(),
    row.path.toLowerCase(),
    (row.locationText ?? '').toLowerCase(),
    row.resultKind === 'app',
    query.trim().toLowerCase(),
  );
}

/** What "Best match" orders by besides the query: it changes only when the query does. */
export const relevanceQuery = (query: string) => query.trim().toLowerCase();

/** Each value's place among the distinct values, ascending. */
function denseRanks(values: Float64Array): Uint32Array {
  const distinct = Float64Array.from(values).sort();
  let count = 0;
  for (const value of distinct)
    if (count === 0 || distinct[count - 1] !== value) distinct[count++] = value;
  const ranks = new Uint32Array(values.length);
  values.forEach((value, at) => {
    let low = 0;
    let high = count - 1;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (distinct[middle] < value) low = middle + 1;
      else high = middle;
    }
    ranks[at] = low;
  });
  return ranks;
}

/** `order` stably sorted by `keys` (by table index), a counting sort. */
function byKey(order: readonly number[], keys: Uint32Array): number[] {
  let size = 0;
  for (const index of order) size = Math.max(size, keys[index] + 1);
  const starts = new Uint32Array(size + 1);
  for (const index of order) starts[keys[index] + 1] += 1;
  for (let key = 1; key <= size; key += 1) starts[key] += starts[key - 1];
  const sorted = new Array<number>(order.length);
  for (const index of order) sorted[starts[keys[index]]++] = index;
  return sorted;
}

/** Tied rows up to which ties compare their names directly rather than by the table's ranks. */
const FEW_TIES = 32;

/**
 * The rows at `indexes` of the table in the chosen order, as a new list of indexes; rows that
 * compare equal keep their order. `query` is the operator-free query.
 */
export function sortRows(
  table: RowTable,
  indexes: readonly number[],
  sort: SortChoice,
  query: string,
): number[] {
  const { rows } = table;
  const order = [...indexes];
  switch (sort) {
    case 'newest':
      return order.sort((a, b) => rows[b].modifiedUnix - rows[a].modifiedUnix);
    case 'largest':
      return order.sort((a, b) => rows[b].size - rows[a].size);
    case 'name':
      return byKey(order, table.nameRanks());
    case 'relevance': {
      // Two keys by table index, each a dense rank where the lower comes first, and a stable
      // counting sort per key from the last to the first: over thousands of rows a comparator
      // of five keys costs many times what the keys do.
      const q = relevanceQuery(query);
      const count = rows.length;
      // Score first, then applications before files, then folders after files.
      const lead = new Float64Array(count);
      const modified = new Float64Array(count);
      for (const index of order) {
        const row = rows[index];
        const app = row.resultKind === 'app';
        const score = scoreOf(
          table.names[index],
          table.paths[index],
          table.locations[index],
          app,
          q,
        );
        lead[index] = -(score * 4 + Number(app) * 2 - Number(row.isDirectory));
        modified[index] = -row.modifiedUnix;
      }
      const leadRanks = denseRanks(lead);
      const modifiedRanks = denseRanks(modified);
      const sorted = byKey(byKey(order, modifiedRanks), leadRanks);
      // Runs of rows equal on both keys, which their names order.
      const runs: [number, number][] = [];
      let tied = 0;
      for (let end = 1, start = 0; end <= sorted.length; end += 1) {
        const a = sorted[start];
        const b = sorted[end];
        if (
          end < sorted.length &&
          leadRanks[a] === leadRanks[b] &&
          modifiedRanks[a] === modifiedRanks[b]
        )
          continue;
        if (end - start > 1) {
          runs.push([start, end]);
          tied += end - start;
        }
        start = end;
      }
      if (tied === 0) return sorted;
      // A few ties compare their names directly; once they are common, the table's name ranks
      // are worked out, once, and serve this sort and the next ones.
      if (tied > FEW_TIES)
        return byKey(byKey(byKey(order, table.nameRanks()), modifiedRanks), leadRanks);
      for (const [start, end] of runs) {
        const run = sorted
          .slice(start, end)
          .sort((a, b) => compareNames(rows[a].name, rows[b].name));
        sorted.splice(start, run.length, ...run);
      }
      return sorted;
    }
  }
}
