// The page's side of the query language, and the pause before a search goes out.

const OPERATOR =
  /(?:^|\s)(content|ansicontent|utf8content|utf16content|utf16becontent|ext):(?:"([^"]*)"|(\S+))/gi;

export interface StrippedQuery {
  /** The query without its operators, white-space runs collapsed, trimmed. */
  text: string;
  hasContentOperator: boolean;
}

export function stripQueryOperators(query: string): StrippedQuery {
  let hasContentOperator = false;
  const rest = query.replace(OPERATOR, (match: string, name: string) => {
    if (name.toLowerCase().includes('content')) hasContentOperator = true;
    return match.startsWith(' ') ? ' ' : '';
  });
  return { text: rest.replace(/\s+/g, ' ').trim(), hasContentOperator };
}

export const PLAIN_PAUSE_MS = 130;
export const FILTER_PAUSE_MS = 320;
export const CONTENT_PAUSE_MS = 560;

export function searchPauseMs(hasContentOperator: boolean, hasSizeOrDateFilter: boolean): number {
  if (hasContentOperator) return CONTENT_PAUSE_MS;
  return hasSizeOrDateFilter ? FILTER_PAUSE_MS : PLAIN_PAUSE_MS;
}
