// Stands in for the Search view until it lands: the index status and the query box.
import type { RefObject } from 'react';
import type { IndexStatus } from '../api';
import { IndexStatusView } from './IndexStatusView';

export interface SearchStandInProps {
  status: IndexStatus;
  driveError: string | null;
  query: string;
  onQuery(query: string): void;
  queryInputRef: RefObject<HTMLInputElement>;
}

export function SearchStandIn(props: SearchStandInProps) {
  return (
    <div className="view-body">
      <IndexStatusView status={props.status} driveError={props.driveError} />
      <input
        ref={props.queryInputRef}
        className="query-box"
        type="text"
        placeholder="Type to search across indexed items..."
        autoComplete="off"
        spellCheck={false}
        value={props.query}
        onChange={(event) => props.onQuery(event.target.value)}
      />
    </div>
  );
}
