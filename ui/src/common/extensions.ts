// Kinds of rows by extension, and the extension filter as the engine reads it.
import type { KindTab, ResultIconKind, ResultItem } from './types';

const set = (words: string) => new Set(words.split(' '));

export const APPLICATION_EXTENSIONS = set('exe msi bat cmd com ps1 lnk appx');
export const MEDIA_EXTENSIONS = set(
  'mp3 wav flac aac ogg m4a mp4 mkv avi mov wmv webm jpg jpeg png gif bmp webp',
);
export const DOCUMENT_EXTENSIONS = set(
  'pdf doc docx ppt pptx xls xlsx txt md rtf csv json xml html css js ts tsx rs cpp h py java',
);
export const ARCHIVE_EXTENSIONS = set('zip rar 7z tar gz iso');
export const IMAGE_PREVIEW_EXTENSIONS = set('jpg jpeg png gif bmp webp ico');
export const VIDEO_PREVIEW_EXTENSIONS = set('mp4 mkv avi mov wmv webm m4v');
/** The sound files of the media set, which get a glyph of their own. */
export const AUDIO_EXTENSIONS = set('mp3 wav flac aac ogg m4a');

/** The words that stand for folders in the extension filter, as the engine knows them. */
const FOLDER_WORDS = set('folder folders dir directory');

const withoutOneLeadingDot = (text: string) => (text.startsWith('.') ? text.slice(1) : text);

/**
 * The extension filter as the engine applies it: lower-cased, every leading dot removed, the
 * text compared whole (a ";" list matches nothing). `folders` is set for a folder word.
 */
export type ExtensionFilter = { folders: true } | { folders: false; extension: string } | null;

export function parseExtensionFilter(field: string): ExtensionFilter {
  const text = field.trim().toLowerCase().replace(/^\.+/, '');
  if (!text) return null;
  if (FOLDER_WORDS.has(text)) return { folders: true };
  return { folders: false, extension: text };
}

/** The extension a row is filtered and labelled by; empty for folders. */
export function resultExtension(row: ResultItem): string {
  if (row.resultKind === 'app') return withoutOneLeadingDot(row.extension.trim()).toLowerCase();
  if (row.isDirectory) return '';
  const own = withoutOneLeadingDot(row.extension.trim()).toLowerCase();
  if (own) return own;
  const dot = row.name.lastIndexOf('.');
  if (dot < 0 || dot === row.name.length - 1) return '';
  return row.name
    .slice(dot + 1)
    .trim()
    .toLowerCase();
}

/** The kind tab a row belongs to besides "All"; null for "All" only. */
export function resultCategory(row: ResultItem): Exclude<KindTab, 'all'> | null {
  if (row.resultKind === 'app') return 'apps';
  const extension = row.extension.trim().toLowerCase();
  if (APPLICATION_EXTENSIONS.has(extension)) return 'apps';
  if (MEDIA_EXTENSIONS.has(extension)) return 'media';
  if (DOCUMENT_EXTENSIONS.has(extension)) return 'docs';
  if (ARCHIVE_EXTENSIONS.has(extension)) return 'archives';
  return null;
}

export function resultIconKind(row: ResultItem): ResultIconKind {
  if (row.resultKind === 'app') return 'app';
  if (row.isDirectory) return 'folder';
  const extension = resultExtension(row);
  if (APPLICATION_EXTENSIONS.has(extension)) return 'app';
  if (IMAGE_PREVIEW_EXTENSIONS.has(extension)) return 'image';
  if (VIDEO_PREVIEW_EXTENSIONS.has(extension)) return 'video';
  if (AUDIO_EXTENSIONS.has(extension)) return 'audio';
  if (extension === 'pdf') return 'pdf';
  if (ARCHIVE_EXTENSIONS.has(extension)) return 'archive';
  if (DOCUMENT_EXTENSIONS.has(extension)) return 'doc';
  return 'file';
}
