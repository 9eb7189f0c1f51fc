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
    case 'name': {
      const ranks = table.nameRanks();
      return order.sort((a, b) => ranks[a] - ranks[b]);
    }
    case 'relevance': {
      // The keys of each row read once, by table index, so that the comparisons touch numbers.
      const q = relevanceQuery(query);
      const count = rows.length;
      const scores = new Float64Array(count);
      const apps = new Uint8Array(count);
      const folders = new Uint8Array(count);
      const modified = new Float64Array(count);
      // A few ties compare their names directly; once they are common, the table's name ranks
      // are worked out, once, and serve this sort and the next ones.
      let ranks: Uint32Array | undefined;
      let ties = 0;
      const byName = (a: number, b: number) => {
        if (!ranks && ++ties > count) ranks = table.nameRanks();
        return ranks ? ranks[a] - ranks[b] : compareNames(rows[a].name, rows[b].name);
      };
      for (const index of order) {
        const row = rows[index];
        apps[index] = Number(row.resultKind === 'app');
        folders[index] = Number(row.isDirectory);
        modified[index] = row.modifiedUnix;
        scores[index] = scoreOf(
          table.names[index],
          table.paths[index],
          table.locations[index],
          apps[index] === 1,
          q,
        );
      }
      return order.sort(
        (a, b) =>
          scores[b] - scores[a] ||
          apps[b] - apps[a] ||
          folders[a] - folders[b] ||
          modified[b] - modified[a] ||
          byName(a, b),
      );
    }
  }
}
