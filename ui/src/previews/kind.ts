import { convertFileSrc } from '../api';
import type { ResultItem } from '../common/types';
import { resultExtension } from '../common/extensions';

export type PreviewKind = 'image' | 'video' | 'pdf' | 'none';

const IMAGE_PREVIEW = new Set('jpg jpeg png gif bmp webp ico'.split(' '));
// The video types the web view plays; AVI and WMV files would only be read to fail.
const PLAYABLE_VIDEO = new Set('mp4 m4v mov mkv webm'.split(' '));

export function previewKind(row: ResultItem): PreviewKind {
  if (row.resultKind === 'app' || row.isDirectory) return 'none';
  const extension = resultExtension(row);
  if (IMAGE_PREVIEW.has(extension)) return 'image';
  if (PLAYABLE_VIDEO.has(extension)) return 'video';
  return extension === 'pdf' ? 'pdf' : 'none';
}

/** The asset-scheme URL of a local path; empty when the path has no URL form. */
export function assetUrlOfPath(path: string): string {
  if (!path) return '';
  try {
    return convertFileSrc(path);
  } catch {
    return '';
  }
}

/**
 * Where a row's media may come from: the asset scheme only. A file: URL would bypass the asset
 * scope, and would turn a network path into a local one. A frame's load event fires whatever
 * the frame ends up showing, refusals included, so rows frame no PDF at all.
 */
export function previewSources(path: string, kind: PreviewKind): string[] {
  const asset = kind === 'pdf' ? '' : assetUrlOfPath(path);
  return asset ? [asset] : [];
}

/**
 * The selected row's sources: its data URL first when there is one; no repeats. A PDF is framed
 * from the asset scheme, whose responses carry no page policy (a data: frame inherits the page's,
 * which refuses the built-in viewer's own styles), and only once its data URL arrived: the
 * command layer has then read the file within the PDF size cap.
 */
export function selectedSources(
  dataUrl: string | undefined,
  path: string,
  kind: PreviewKind,
): string[] {
  if (kind === 'pdf') {
    const asset = dataUrl ? assetUrlOfPath(path) : '';
    return asset ? [asset] : [];
  }
  const all = [dataUrl ?? '', ...previewSources(path, kind)].filter(Boolean);
  return all.filter((source, index) => all.indexOf(source) === index);
}

/** A stored icon is drawn only when it is an image data URL. */
export function safeIconUrl(url: string | null | undefined): string | undefined {
  return url && url.startsWith('data:image/') ? url : undefined;
}

export const pdfFrameUrl = (source: string) =>
  `${source}#toolbar=0&navpanes=0&scrollbar=0&page=1&view=FitH`;
