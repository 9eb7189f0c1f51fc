import type { IndexStatus } from '../types';
import { indexErrorText, indexStatusLine } from './indexStatus';

export function IndexStatusView({ status }: { status: IndexStatus }) {
  const line = indexStatusLine(status);
  const error = indexErrorText(status);
  return (
    <section className="index-status" aria-label="Index status">
      <p className="index-status-line">
        <span className={`status-dot status-dot-${line.dot}`} aria-hidden="true" />
        <span>{line.text}</span>
      </p>
      {error && (
        <p className="index-error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
