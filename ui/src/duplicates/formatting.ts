// Stand-ins until the result list and search view helpers land; replaced by their imports.
export { formatBytes, formatDate } from '../results/format';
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
