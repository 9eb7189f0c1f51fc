import type { ResultItem } from '../common/types';
import { fileNameOfPath } from '../common/paths';

export function resultDisplayName(row: Pick<ResultItem, 'name' | 'path'>): string {
  return row.name.trim() || fileNameOfPath(row.path) || '(unnamed file)';
}

/** The name cut at its last dot, unless that dot is the first character. */
export function nameWithoutExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

/** The lower-cased text after the last dot; empty when the dot is missing, first or last. */
export function extensionOfName(name: string): string {
  const dot = name.lastIndexOf('.');
  if (dot <= 0 || dot === name.length - 1) return '';
  return name.slice(dot + 1).toLowerCase();
}

/**
 * The folder that holds a path: cut before its last backslash (either slash counts), the whole
 * text when there is none or it comes first. A drive root keeps its backslash, since "C:" alone
 * names the current folder of that drive rather than its root.
 */
export function parentFolderOfPath(path: string): string {
  const text = path.replace(/\//g, '\\').trim();
  const cut = text.lastIndexOf('\\');
  if (cut <= 0) return text;
  const folder = text.slice(0, cut);
  return /^[A-Za-z]:$/.test(folder) ? `${folder}\\` : folder;
}
