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
