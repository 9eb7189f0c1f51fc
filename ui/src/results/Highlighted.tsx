import { highlightMatches } from './highlight';

/** The text with its matches marked; every run is a text node. */
export function Highlighted({ text, query }: { text: string; query: string }) {
  return (
    <>
      {highlightMatches(text, query).map((run, index) =>
        run.match ? (
          <mark key={index} className="match-highlight">
            {run.text}
          </mark>
        ) : (
          run.text
        ),
      )}
    </>
  );
}
