import { readableText } from '../common/text';
import { highlightMatches } from './highlight';

/** The text as drawn, with its matches (found in the raw text) marked. */
export function Highlighted({ text, query }: { text: string; query: string }) {
  return (
    <>
      {highlightMatches(text, query).map((run, index) =>
        run.match ? (
          <mark key={index} className="match-highlight">
            {readableText(run.text)}
          </mark>
        ) : (
          readableText(run.text)
        ),
      )}
    </>
  );
}
