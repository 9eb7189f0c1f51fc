import type { ReactNode } from 'react';
import type { IndexStatus } from '../api';
import { indexErrorText, indexStatusLine } from './indexStatus';

/** The index status line and, under it, the index and drive error lines. */
export function IndexStatusView({
  status,
  driveError,
  syncing = false,
  aside,
}: {
  status: IndexStatus;
  driveError: string | null;
  syncing?: boolean;
  /** Shown at the status line's right end, in the room its text leaves. */
  aside?: ReactNode;
}) {
  const line = indexStatusLine(status, syncing);
  const error = indexErrorText(status);
  return (
    <section className="index-status" aria-label="Index status">
      <p className="index-status-line">
        <span className={`status-dot status-dot-${line.dot}`} aria-hidden="true" />
        <span className="index-status-text">{line.text}</span>
        {aside}
      </p>
      {error && (
        <p className="index-error" role="alert">
          {error}
        </p>
      )}
      {driveError && (
        <p className="index-error" role="alert">
          {driveError}
        </p>
      )}
    </section>
  );
}
