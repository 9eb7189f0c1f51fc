// The rows of the result list, their kind tabs and sort choices.
import type { SearchResult } from '../api';

export type { InstalledApp, SearchResult } from '../api';

/** One row: a file result, or an installed-application hit with its extra fields. */
export interface ResultItem extends SearchResult {
  resultKind: 'file' | 'app';
  appId?: string;
  launchTarget?: string;
  revealPath?: string | null;
  isFileSystemApp?: boolean;
  iconDataUrl?: string | null;
  locationText?: string;
  locationLabel?: string;
}

export const isAppRow = (row: ResultItem) => row.resultKind === 'app';

/** Files and folders can be shown in their folder; an application only with a location. */
export const canReveal = (row: ResultItem) => row.resultKind !== 'app' || Boolean(row.revealPath);

export type KindTab = 'all' | 'apps' | 'media' | 'docs' | 'archives';
export type SortChoice = 'relevance' | 'newest' | 'largest' | 'name';
export type ResultIconKind =
  'app' | 'folder' | 'image' | 'video' | 'audio' | 'pdf' | 'archive' | 'doc' | 'file';

export const KIND_TABS: readonly { id: KindTab; label: string }[] = [
  { id: 'all', label: 'All' },
  { id: 'apps', label: 'Apps' },
  { id: 'media', label: 'Media' },
  { id: 'docs', label: 'Docs' },
  { id: 'archives', label: 'Archives' },
];

export const SORT_CHOICES: readonly { id: SortChoice; label: string }[] = [
  { id: 'relevance', label: 'Best match' },
  { id: 'newest', label: 'Newest' },
  { id: 'largest', label: 'Largest' },
  { id: 'name', label: 'Name A-Z' },
];
