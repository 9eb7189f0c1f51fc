// Filter field texts to the numbers a search sends.

export const BYTES_PER_MEGABYTE = 1_048_576;

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

/**
 * Megabytes as typed to whole bytes, or undefined for a text that gives no bound. Huge values
 * are held at the largest integer that JSON carries exactly, so the request stays readable.
 */
export function megabytesToBytes(text: string): number | undefined {
  const trimmed = text.trim();
  if (!DECIMAL.test(trimmed)) return undefined;
  const value = Number(trimmed);
  if (!Number.isFinite(value) || value < 0) return undefined;
  return Math.min(Math.floor(value * BYTES_PER_MEGABYTE), Number.MAX_SAFE_INTEGER);
}

function localTime(
  date: string,
  hours: number,
  minutes: number,
  seconds: number,
): number | undefined {
  const parts = /^(\d{4,})-(\d{2})-(\d{2})$/.exec(date.trim());
  if (!parts) return undefined;
  const [year, month, day] = [Number(parts[1]), Number(parts[2]), Number(parts[3])];
  // setFullYear, since the Date constructor reads years below 100 as 19xx.
  const at = new Date(2000, 0, 1);
  at.setFullYear(year, month - 1, day);
  if (at.getFullYear() !== year || at.getMonth() !== month - 1 || at.getDate() !== day)
    return undefined;
  at.setHours(hours, minutes, seconds, 0);
  const ms = at.getTime();
  return Number.isNaN(ms) ? undefined : Math.floor(ms / 1000);
}

/** 00:00:00 local time of a date field's day, in Unix seconds. */
export const localDayStartUnix = (date: string) => localTime(date, 0, 0, 0);

/** 23:59:59 local time of a date field's day, in Unix seconds. */
export const localDayEndUnix = (date: string) => localTime(date, 23, 59, 59);
