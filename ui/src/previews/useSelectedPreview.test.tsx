import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fake } from '../api/fake';
import type { ResultItem } from '../common/types';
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
    expect(image()?.getAttribute('src')).toBe(DATA);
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
  });

  it('starts over with new file results', async () => {
    fake.handle('load_preview_data_url', () => DATA);
    const { rerender } = render(<Pane row={IMAGE} />);
    fireEvent.error(image()!);
    await advance(200);
    expect(image()?.getAttribute('src')).toBe(DATA);
    rerender(<Pane row={IMAGE} results={[IMAGE]} />);
    expect(image()?.getAttribute('src')).toBe(ASSET);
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
