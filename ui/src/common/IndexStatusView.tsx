import type { ReactNode } from 'react';
import type { IndexStatus } from '../api';
import { indexErrorText, indexStatusLine } from './indexStatus';

/**
 * The index status line and, under it, the index and drive error lines. `notice` stands at the
 * right of the status line, in room the line always takes, so that it moves nothing below.
 */
export function IndexStatusView({
  status,
  driveError,
  syncing = false,
  notice,
}: {
  status: IndexStatus;
  driveError: string | null;
  syncing?: boolean;
  notice?: ReactNode;
}) {
  const line = indexStatusLine(status, syncing);
  const error = indexErrorText(status);
  return (
    <section className="index-status" aria-label="Index status">
      <p className="index-status-line">
        <span className={`status-dot status-dot-${line.dot}`} aria-hidden="true" />
        <span className="index-status-text">{line.text}</span>
        {notice}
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
