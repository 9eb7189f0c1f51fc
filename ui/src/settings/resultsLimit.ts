// The "Results per search" field: what its text proposes and what applying it does.
import { clampSearchLimit, DEFAULT_SEARCH_LIMIT } from '../common/limits';

const grouped = (value: number) => value.toLocaleString();

/** The trimmed text as a number when it is finite and above 0. */
function typedNumber(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const value = Number(trimmed);
  return Number.isFinite(value) && value > 0 ? value : null;
}

export interface LimitField {
  /** The value applying would store, or null when the text is not a usable number. */
  proposed: number | null;
  pending: boolean;
  needsNormalising: boolean;
  resetPossible: boolean;
  /** The line under the buttons while pending, else null. */
  pendingLine: string | null;
}

export function describeLimitField(text: string, defaultLimit: number): LimitField {
  const typed = typedNumber(text);
  const proposed = typed === null ? null : clampSearchLimit(typed);
  const trimmed = text.trim();
  const pending = trimmed !== String(defaultLimit);
  const needsNormalising = proposed !== null && trimmed !== String(proposed);
  let pendingLine: string | null = null;
  if (pending) {
    if (proposed === null)
      pendingLine = 'Pending update. Enter a valid number, then click Apply update.';
    else if (needsNormalising)
      pendingLine = `Pending update. Click Apply update to normalize this value to ${grouped(proposed)}.`;
    else
      pendingLine = `Pending update. Click Apply update to use ${grouped(proposed)} results by default.`;
  }
  return {
    proposed,
    pending,
    needsNormalising,
    resetPossible: defaultLimit !== DEFAULT_SEARCH_LIMIT || text !== String(DEFAULT_SEARCH_LIMIT),
    pendingLine,
  };
}

export type ApplyOutcome =
  { ok: true; value: number; message: string } | { ok: false; error: string };

export function applyLimitText(text: string): ApplyOutcome {
  const typed = typedNumber(text);
  if (typed === null) return { ok: false, error: 'Enter a valid number between 200 and 5000.' };
  const value = clampSearchLimit(typed);
  return {
    ok: true,
    value,
    message:
      value !== typed
        ? `Saved. Adjusted to ${grouped(value)} to keep the allowed range.`
        : `Saved. New searches now start with ${grouped(value)} results.`,
  };
}
