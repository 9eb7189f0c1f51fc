import type { BlobAnswer, BlobRequest } from './dataUrlBlob.worker';

/** Turns a data URL into its Blob, or null when it holds none. */
export type BlobMaker = (dataUrl: string) => Promise<Blob | null>;

/** Whether the media element of an image or a video is to get the data URL's bytes as a Blob. */
export const isMediaDataUrl = (url: string) =>
  url.startsWith('data:image/') || url.startsWith('data:video/');

/**
 * One worker for the page, started on first use, answering each data URL with its Blob. A worker
 * that fails (its script not loaded, an error thrown in it) answers nothing more: its requests
 * get null and the next request starts a new one.
 */
function workerBlobMaker(): BlobMaker {
  let current: ((request: BlobRequest) => Promise<Blob | null>) | undefined;
  let nextId = 1;
  const start = () => {
    const worker = new Worker(new URL('./dataUrlBlob.worker.ts', import.meta.url), {
      type: 'module',
    });
    const waiting = new Map<number, (blob: Blob | null) => void>();
    const send = (request: BlobRequest) =>
      new Promise<Blob | null>((resolve) => {
        waiting.set(request.id, resolve);
        worker.postMessage(request);
      });
    const fail = () => {
      if (current === send) current = undefined;
      worker.terminate();
      for (const resolve of waiting.values()) resolve(null);
      waiting.clear();
    };
    worker.addEventListener('message', ({ data }: MessageEvent<BlobAnswer>) => {
      waiting.get(data.id)?.(data.blob);
      waiting.delete(data.id);
    });
    worker.addEventListener('error', fail);
    worker.addEventListener('messageerror', fail);
    return send;
  };
  return (dataUrl) => (current ??= start())({ id: nextId++, dataUrl });
}

let pageBlobMaker: BlobMaker | undefined;

/**
 * Hands a preview's data URL to its media element as an object URL. A video or an image element
 * given a data URL of up to 28 MB parses it on the page's main thread, which stops the frames for
 * seconds; a Blob made in a worker is read off it. Other data URLs (a PDF's, which only says that
 * the file was read) pass unchanged. Each object URL made here lives until it is released, or
 * until the hand-off is disposed of.
 */
export class MediaHandoff {
  private readonly owned = new Set<string>();
  private disposed = false;

  constructor(private readonly makeBlob: BlobMaker = (pageBlobMaker ??= workerBlobMaker())) {}

  /** The URL to show for the data URL; undefined when its bytes cannot be read from it. */
  async urlOf(dataUrl: string): Promise<string | undefined> {
    if (!isMediaDataUrl(dataUrl)) return dataUrl;
    const blob = await this.makeBlob(dataUrl).catch(() => null);
    if (!blob || this.disposed) return undefined;
    const url = URL.createObjectURL(blob);
    this.owned.add(url);
    return url;
  }

  /** Lets go of a URL that urlOf answered; the media element must no longer show it. */
  release(url: string | undefined): void {
    if (!url || !this.owned.delete(url)) return;
    URL.revokeObjectURL(url);
  }

  /** Releases every object URL, and any made later at once. */
  dispose(): void {
    this.disposed = true;
    for (const url of [...this.owned]) this.release(url);
  }
}
