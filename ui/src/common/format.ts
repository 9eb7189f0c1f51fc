const numbers = new Intl.NumberFormat();
const dates = new Intl.DateTimeFormat();

/** A count with the locale's digit grouping. */
export const formatCount = (n: number) => numbers.format(n);

const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

/** A byte count for people: "-" for nothing, whole B and KB, one decimal from MB up. */
export function formatBytes(bytes: number): string {
  if (!(bytes > 0)) return '-';
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(unit < 2 ? 0 : 1)} ${UNITS[unit]}`;
}

/** The local date of a Unix time in the user's locale; "-" when unknown. */
export function formatDate(unixSeconds: number): string {
  if (!(unixSeconds > 0)) return '-';
  const date = new Date(unixSeconds * 1000);
  if (Number.isNaN(date.getTime())) return '-';
  return dates.format(date);
}
