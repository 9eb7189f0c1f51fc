import { readableText } from '../common/text';
import { highlightMatches, matchPieces } from './highlight';

/**
 * The text as drawn, with its matches (found in the raw text) marked. A match's highlight is
 * painted by its pieces, so that a line's ellipsis cuts it where the room ends and hides the
 * highlight of what it cuts off.
 */
export function Highlighted({ text, query }: { text: string; query: string }) {
  return (
    <>
      {highlightMatches(text, query).map((run, index) =>
        run.match ? (
          <mark key={index} className="match-highlight">
            {matchPieces(readableText(run.text)).map((piece, at) => (
              <span key={at} className="match-piece">
                {piece}
              </span>
            ))}
          </mark>
        ) : (
          readableText(run.text)
        ),
      )}
    </>
  );
}
