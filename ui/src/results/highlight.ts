export interface TextRun {
  text: string;
  match: boolean;
}

/** Lower case unit by unit, so that positions in the result are positions in the text. */
function lowerPerUnit(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  let out = '';
  for (let i = 0; i < text.length; i += 1) {
    const unit = text[i].toLowerCase();
    out += unit.length === 1 ? unit : text[i];
  }
  return out;
}

/** The text cut into plain runs and the non-overlapping occurrences of the query, as written. */
export function highlightMatches(text: string, query: string): TextRun[] {
  const q = lowerPerUnit(query.trim());
  const lower = lowerPerUnit(text);
  if (!q || !lower.includes(q)) return [{ text, match: false }];
  const runs: TextRun[] = [];
  let from = 0;
  for (let at = lower.indexOf(q); at >= 0; at = lower.indexOf(q, from)) {
    if (at > from) runs.push({ text: text.slice(from, at), match: false });
    runs.push({ text: text.slice(at, at + q.length), match: true });
    from = at + q.length;
  }
  if (from < text.length) runs.push({ text: text.slice(from), match: false });
  return runs;
}

// Scripts whose letters keep their shapes and order when each is laid out on its own.
const STANDS_ALONE =
  /^[\p{Script=Latin}\p{Script=Greek}\p{Script=Cyrillic}\p{Script=Armenian}\p{Script=Georgian}\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}\p{Script=Common}\p{Script=Inherited}]*$/u;
const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

/**
 * A match as the pieces it is drawn in: one per grapheme, so that a line's ellipsis hides only
 * those that do not fit. A match in a script that joins its letters or runs right to left stays
 * one piece, which an ellipsis hides whole.
 */
export function matchPieces(text: string): string[] {
  if (!STANDS_ALONE.test(text)) return [text];
  return Array.from(graphemes.segment(text), (piece) => piece.segment);
}
