// Stand-ins until the result list and search view helpers land; replaced by their imports.
export function formatBytes(bytes: number): string {
  if (!(bytes > 0)) return '-';
  const units = ['B', 'KB', 'MB', 'GB', 'TB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(unit < 2 ? 0 : 1)} ${units[unit]}`;
}
export function formatDate(unixSeconds: number): string {
  return unixSeconds > 0 ? new Date(unixSeconds * 1000).toLocaleDateString() : '-';
}
export function fileNameOfPath(path: string): string {
  const text = path.trim().replace(/\//g, '\\');
  const cut = text.lastIndexOf('\\');
  return cut < 0 || cut === text.length - 1 ? text : text.slice(cut + 1);
}
export function megabytesToBytes(text: string): number | null {
  const trimmed = text.trim();
  if (!trimmed) return null;
  const value = Number(trimmed);
  if (!Number.isFinite(value) || value < 0) return null;
  return Math.min(Number.MAX_SAFE_INTEGER, Math.floor(value * 1048576));
}
