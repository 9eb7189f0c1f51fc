// The recent-activity list: at most five queries and opened results, pinned ones first.
import { stripControlCharacters } from '../common/text';

export const RECENT_LIMIT = 5;

/** The fields of an opened result row that an item entry keeps. */
export interface RecentResultFields {
  resultKind: 'file' | 'app';
  name: string;
  path: string;
  extension: string;
  size: number;
  createdUnix: number;
  modifiedUnix: number;
  isDirectory: boolean;
  appId?: string;
  launchTarget?: string;
  revealPath?: string;
  isFileSystemApp?: boolean;
  iconDataUrl?: string;
  locationText?: string;
  locationLabel?: string;
}

/** A row as the result list holds it: optional texts may be null there. */
export type RecentRow = Omit<RecentResultFields, (typeof OPTIONAL_TEXT_FIELDS)[number]> & {
  [field in (typeof OPTIONAL_TEXT_FIELDS)[number]]?: string | null;
};

export interface RecentQueryEntry {
  kind: 'query';
  query: string;
  usedAt: number;
  pinned: boolean;
}

export type RecentItemEntry = RecentResultFields & {
  kind: 'item';
  usedAt: number;
  pinned: boolean;
};

export type RecentEntry = RecentQueryEntry | RecentItemEntry;

export function recentEntryKey(entry: RecentEntry): string {
  if (entry.kind === 'query') return `query:${entry.query.trim().toLowerCase()}`;
  if (entry.resultKind === 'app') {
    const id = entry.appId || entry.launchTarget || entry.name;
    return `item:app:${id.trim().toLowerCase()}`;
  }
  return `item:${stripControlCharacters(entry.path).trim().toLowerCase()}`;
}

const OPTIONAL_TEXT_FIELDS = [
  'appId',
  'launchTarget',
  'revealPath',
  'iconDataUrl',
  'locationText',
  'locationLabel',
] as const;

/** An item entry made of the fields of an opened row that the list keeps. */
export function recentItemOf(row: RecentRow): RecentItemEntry {
  const entry: RecentItemEntry = {
    kind: 'item',
    resultKind: row.resultKind === 'app' ? 'app' : 'file',
    name: row.name,
    path: row.path,
    extension: row.extension,
    size: row.size,
    createdUnix: row.createdUnix,
    modifiedUnix: row.modifiedUnix,
    isDirectory: row.isDirectory,
    isFileSystemApp: Boolean(row.isFileSystemApp),
    usedAt: 0,
    pinned: false,
  };
  for (const field of OPTIONAL_TEXT_FIELDS) {
    const text = row[field];
    if (typeof text === 'string') entry[field] = text;
  }
  return entry;
}

/** Pinned before unpinned, then the most recent first; a stable sort keeps ties in place. */
export function orderRecent(entries: readonly RecentEntry[]): RecentEntry[] {
  return [...entries].sort((a, b) => Number(b.pinned) - Number(a.pinned) || b.usedAt - a.usedAt);
}

function orderAndCut(entries: readonly RecentEntry[]): RecentEntry[] {
  return orderRecent(entries).slice(0, RECENT_LIMIT);
}

/** Puts `entry` in front as used at `now`, keeping the pin of the entry it replaces. */
export function insertRecent(
  list: readonly RecentEntry[],
  entry: RecentEntry,
  now: number,
): RecentEntry[] {
  const key = recentEntryKey(entry);
  const previous = list.find((existing) => recentEntryKey(existing) === key);
  const inserted = { ...entry, usedAt: now, pinned: previous?.pinned ?? false };
  return orderAndCut([inserted, ...list.filter((existing) => recentEntryKey(existing) !== key)]);
}

/** Flips the pin; pinning also counts as a use, unpinning keeps the time of the last use. */
export function toggleRecentPin(
  list: readonly RecentEntry[],
  key: string,
  now: number,
): RecentEntry[] {
  return orderAndCut(
    list.map((entry) => {
      if (recentEntryKey(entry) !== key) return entry;
      return entry.pinned ? { ...entry, pinned: false } : { ...entry, pinned: true, usedAt: now };
    }),
  );
}

export function removeRecent(list: readonly RecentEntry[], key: string): RecentEntry[] {
  return list.filter((entry) => recentEntryKey(entry) !== key);
}

/** Copies a newly fetched application icon into the entries of that application that lack one. */
export function withAppIcon(
  list: RecentEntry[],
  appId: string,
  iconDataUrl: string,
): RecentEntry[] {
  let changed = false;
  const next = list.map((entry) => {
    if (entry.kind !== 'item' || entry.appId !== appId || entry.iconDataUrl) return entry;
    changed = true;
    return { ...entry, iconDataUrl };
  });
  return changed ? next : list;
}

const cleanText = (value: unknown): string =>
  typeof value === 'string' ? stripControlCharacters(value).trim() : '';
const finiteOr0 = (value: unknown): number =>
  typeof value === 'number' && Number.isFinite(value) ? value : 0;
const optionalText = (value: unknown): string | undefined =>
  typeof value === 'string' ? value : undefined;

function sanitizeEntry(raw: unknown, loadedAt: number): RecentEntry | null {
  if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) return null;
  const value = raw as Record<string, unknown>;
  const usedAt =
    typeof value.usedAt === 'number' && Number.isFinite(value.usedAt) && value.usedAt > 0
      ? value.usedAt
      : loadedAt;
  const pinned = Boolean(value.pinned);
  if (value.kind === 'query') {
    const query = cleanText(value.query);
    return query ? { kind: 'query', query, usedAt, pinned } : null;
  }
  if (value.kind !== 'item') return null;
  const name = cleanText(value.name);
  const path = cleanText(value.path);
  if (!name || !path) return null;
  const entry: RecentItemEntry = {
    kind: 'item',
    resultKind: value.resultKind === 'app' ? 'app' : 'file',
    name,
    path,
    extension: typeof value.extension === 'string' ? value.extension : '',
    size: finiteOr0(value.size),
    createdUnix: finiteOr0(value.createdUnix),
    modifiedUnix: finiteOr0(value.modifiedUnix),
    isDirectory: Boolean(value.isDirectory),
    isFileSystemApp: Boolean(value.isFileSystemApp),
    usedAt,
    pinned,
  };
  for (const field of OPTIONAL_TEXT_FIELDS) {
    const text = optionalText(value[field]);
    if (text !== undefined) entry[field] = text;
  }
  return entry;
}

/** The stored list as a clean list: unreadable elements dropped, bad times set to `loadedAt`. */
export function cleanRecentEntries(stored: unknown, loadedAt: number): RecentEntry[] {
  if (!Array.isArray(stored)) return [];
  const kept = stored
    .map((raw) => sanitizeEntry(raw, loadedAt))
    .filter((entry): entry is RecentEntry => entry !== null);
  const seen = new Set<string>();
  const unique = orderRecent(kept).filter((entry) => {
    const key = recentEntryKey(entry);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  return orderAndCut(unique);
}

/** Whatever text was stored, as a clean list; text that is no JSON gives the empty list. */
export function sanitizeRecentActivity(stored: string | null, loadedAt: number): RecentEntry[] {
  if (stored === null) return [];
  try {
    return cleanRecentEntries(JSON.parse(stored), loadedAt);
  } catch {
    return [];
  }
}

/**
 * Decides, at a change of the view, window mode, history setting or trimmed query, whether the
 * query the box held before is recorded: only in the Search view with history on, when the box
 * went from some text to empty.
 */
export function queryToRecord(
  previousTrimmed: string,
  currentTrimmed: string,
  inSearchView: boolean,
  historyOn: boolean,
): string | null {
  return inSearchView && historyOn && previousTrimmed !== '' && currentTrimmed === ''
    ? previousTrimmed
    : null;
}
