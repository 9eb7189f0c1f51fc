// Records the command layer answers, as the page reads them.

export interface IndexStatus {
  indexing: boolean;
  ready: boolean;
  indexedCount: number;
  lastError: string | null;
}
