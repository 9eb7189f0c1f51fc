// TODO(merge): stands in for the result list's helpers until they land; remove then.
import type { ActionRow } from './actions/row';

export function fileNameOfPath(path: string): string {
  const trimmed = path.trim().replace(/\//g, '\\');
  const cut = trimmed.lastIndexOf('\\');
  if (cut < 0 || cut === trimmed.length - 1) return trimmed;
  return trimmed.slice(cut + 1);
}

export function resultExtension(row: ActionRow): string {
  const own = row.extension.trim().replace(/^\./, '').toLowerCase();
  if (row.resultKind === 'app' || own) return own;
  if (row.isDirectory) return '';
  const dot = row.name.lastIndexOf('.');
  return dot < 0 || dot === row.name.length - 1 ? '' : row.name.slice(dot + 1).trim().toLowerCase();
}

const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];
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

export function formatDate(unixSeconds: number): string {
  if (!(unixSeconds > 0)) return '-';
  const date = new Date(unixSeconds * 1000);
  return Number.isNaN(date.getTime()) ? '-' : date.toLocaleDateString();
}
