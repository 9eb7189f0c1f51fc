// Scores and the four orders of the result list.
import type { ResultItem, SortChoice } from '../common/types';

const collator = new Intl.Collator(undefined, { sensitivity: 'base' });

/** Names in the user's locale, without regard to case or accents. */
export const compareNames = (a: string, b: string) => collator.compare(a, b);

/** How well a row matches the operator-free query; 0 without a query or a match. */
export function relevanceScore(row: ResultItem, query: string): number {
  const q = query.trim().toLowerCase();
  if (!q) return 0;
  const bonus = row.resultKind === 'app' ? 500 : 0;
  const name = row.name.toLowerCase();
  if (name.startsWith(q)) return 10000 - name.length + bonus;
  const inName = name.indexOf(q);
  if (inName >= 0) return 7000 - inName + bonus;
  const inPath = row.path.toLowerCase().indexOf(q);
  if (inPath >= 0) return 4000 - inPath + bonus;
  const inLocation = (row.locationText ?? '').toLowerCase().indexOf(q);
  if (inLocation >= 0) return 3000 - inLocation + bonus;
  return 0;
}

/** A new list in the chosen order; rows that compare equal keep their order. */
export function sortRows(
  rows: readonly ResultItem[],
  sort: SortChoice,
  query: string,
): ResultItem[] {
  switch (sort) {
    case 'newest':
      return [...rows].sort((a, b) => b.modifiedUnix - a.modifiedUnix);
    case 'largest':
      return [...rows].sort((a, b) => b.size - a.size);
    case 'name':
      return [...rows].sort((a, b) => compareNames(a.name, b.name));
    case 'relevance': {
      const scored = rows.map((row) => ({ row, score: relevanceScore(row, query) }));
      scored.sort(
        (a, b) =>
          b.score - a.score ||
          Number(b.row.resultKind === 'app') - Number(a.row.resultKind === 'app') ||
          Number(a.row.isDirectory) - Number(b.row.isDirectory) ||
          b.row.modifiedUnix - a.row.modifiedUnix ||
          compareNames(a.row.name, b.row.name),
      );
      return scored.map(({ row }) => row);
    }
  }
}
