import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fake } from '../api/fake';
import type { ResultItem } from '../common/types';
import { blobOfDataUrl } from './dataUrlBlob';
import type { BlobRequest } from './dataUrlBlob.worker';
import { PreviewStage } from './PreviewStage';
import { type PreviewPlace, useSelectedPreview } from './useSelectedPreview';

const IMAGE: ResultItem = {
  resultKind: 'file',
  name: 'a.png',
  path: 'C:\\p\\a.png',
  extension: 'png',
  size: 10,
  createdUnix: 1,
  modifiedUnix: 2,
  isDirectory: false,
};
const ASSET = 'asset://localhost/C%3A%5Cp%5Ca.png';
const DATA = 'data:image/png;base64,AAAA';

/** The page's worker, answering as the real one does a moment later, or once let go on. */
class FakeWorker {
  static held: (() => void)[] | null = null;
  private listener: (event: { data: unknown }) => void = () => {};
  addEventListener(type: string, listener: (event: { data: unknown }) => void) {
    if (type === 'message') this.listener = listener;
  }
  postMessage({ id, dataUrl }: BlobRequest) {
    const answer = () => this.listener({ data: { id, blob: blobOfDataUrl(dataUrl) } });
    if (FakeWorker.held) FakeWorker.held.push(answer);
    else void Promise.resolve().then(answer);
  }
}
vi.stubGlobal('Worker', FakeWorker);

/** The object URLs made, and those revoked. */
const objectUrls = { made: [] as string[], revoked: [] as string[] };
URL.createObjectURL = (blob: Blob) => {
  const url = `blob:kavo://app/${objectUrls.made.length}-${blob.type}`;
  objectUrls.made.push(url);
  return url;
};
URL.revokeObjectURL = (url: string) => void objectUrls.revoked.push(url);
const OBJECT = (n: number) => `blob:kavo://app/${n}-image/png`;
const PLACEHOLDER = { title: 'Preview unavailable', line: '' };

const NO_RESULTS: unknown[] = [];

/** The pane, and Quick Look over it while open, sharing one preview as the Search view does. */
function Pane({
  row,
  results = NO_RESULTS,
  quickLookOpen = false,
}: {
  row: ResultItem | null;
  results?: unknown[];
  quickLookOpen?: boolean;
}) {
  const preview = useSelectedPreview({
    row,
    rowKey: row ? `${row.path}:2` : null,
    previewsOn: true,
    quickLookOpen,
    fileResults: results,
  });
  const stage = (place: PreviewPlace) => (
    <PreviewStage
      place={place}
      preview={preview}
      showMedia
      icon={null}
      glyph={null}
      placeholder={PLACEHOLDER}
    />
  );
  return (
    <>
      {stage('pane')}
      {quickLookOpen && <div className="quick-look">{stage('quick-look')}</div>}
    </>
  );
}

const image = () => document.querySelector('img');
const quickLookImage = () => document.querySelector('.quick-look img');
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
  objectUrls.made = [];
  objectUrls.revoked = [];
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('the selected row preview', () => {
  it('asks for no data URL once the asset source has loaded', async () => {
    fake.handle('load_preview_data_url', () => DATA);
    render(<Pane row={IMAGE} />);
    expect(image()?.getAttribute('src')).toBe(ASSET);
    fireEvent.load(image()!);
    await advance(1000);
    expect(fake.calls('load_preview_data_url')).toEqual([]);
    expect(image()?.className).toContain('ready');
  });

  it('falls back to the data URL when the asset source fails, and to the placeholder when that fails too', async () => {
    fake.handle('load_preview_data_url', () => DATA);
    const { getByText } = render(<Pane row={IMAGE} />);
    fireEvent.error(image()!);
    expect(getByText('Preview unavailable')).toBeTruthy();
    await advance(200);
    expect(fake.calls('load_preview_data_url').map(({ args }) => args.path)).toEqual([
      'C:\\p\\a.png',
    ]);
    // The data URL's bytes, handed over as an object URL.
    expect(image()?.getAttribute('src')).toBe(OBJECT(0));
    fireEvent.error(image()!);
    // The asset source again, after the data URL.
    expect(image()?.getAttribute('src')).toBe(ASSET);
    fireEvent.error(image()!);
    expect(image()).toBeNull();
    expect(getByText('Preview unavailable')).toBeTruthy();
  });

  it('drops a data URL that arrives after the selection moved on', async () => {
    let answer: (url: string) => void = () => {};
    fake.handle(
      'load_preview_data_url',
      () => new Promise<string>((resolve) => (answer = resolve)),
    );
    const other = { ...IMAGE, name: 'b.png', path: 'C:\\p\\b.png' };
    const { rerender } = render(<Pane row={IMAGE} />);
    fireEvent.error(image()!);
    await advance(200);
    rerender(<Pane row={other} />);
    answer(DATA);
    await advance(0);
    expect(image()?.getAttribute('src')).toBe('asset://localhost/C%3A%5Cp%5Cb.png');
    expect(objectUrls.made).toEqual([]);
  });

  it('lets go at once of an object URL made after the selection moved on', async () => {
    fake.handle('load_preview_data_url', () => DATA);
    const other = { ...IMAGE, name: 'b.png', path: 'C:\\p\\b.png' };
    const { rerender } = render(<Pane row={IMAGE} />);
    fireEvent.error(image()!);
    FakeWorker.held = [];
    await advance(200);
    rerender(<Pane row={other} />);
    const answers = FakeWorker.held;
    FakeWorker.held = null;
    answers.forEach((answer) => answer());
    await advance(0);
    expect(image()?.getAttribute('src')).toBe('asset://localhost/C%3A%5Cp%5Cb.png');
    expect(objectUrls.made).toEqual([OBJECT(0)]);
    expect(objectUrls.revoked).toEqual([OBJECT(0)]);
  });

  it('starts over with new file results, letting the object URL go', async () => {
    fake.handle('load_preview_data_url', () => DATA);
    const { rerender, unmount } = render(<Pane row={IMAGE} />);
    fireEvent.error(image()!);
    await advance(200);
    expect(image()?.getAttribute('src')).toBe(OBJECT(0));
    expect(objectUrls.revoked).toEqual([]);
    rerender(<Pane row={IMAGE} results={[IMAGE]} />);
    expect(image()?.getAttribute('src')).toBe(ASSET);
    expect(objectUrls.revoked).toEqual([OBJECT(0)]);
    // Shown once more, and let go with the page's preview.
    fireEvent.error(image()!);
    await advance(200);
    expect(image()?.getAttribute('src')).toBe(OBJECT(1));
    unmount();
    expect(objectUrls.revoked).toEqual([OBJECT(0), OBJECT(1)]);
  });

  it('keeps the loaded media of the pane shown as Quick Look opens and closes over it', () => {
    const { rerender } = render(<Pane row={IMAGE} />);
    const shown = image()!;
    fireEvent.load(shown);
    rerender(<Pane row={IMAGE} quickLookOpen />);
    expect(quickLookImage()?.className).not.toContain('ready');
    fireEvent.load(quickLookImage()!);
    expect(quickLookImage()?.className).toContain('ready');
    rerender(<Pane row={IMAGE} />);
    // The same element, which loads no second time.
    expect(image()).toBe(shown);
    expect(shown.className).toContain('ready');
    // Quick Look's new element waits for its own load.
    rerender(<Pane row={IMAGE} quickLookOpen />);
    expect(quickLookImage()?.className).not.toContain('ready');
    expect(shown.className).toContain('ready');
  });
});
