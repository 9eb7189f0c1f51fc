import { describe, expect, it } from 'vitest';
import { blobOfDataUrl } from './dataUrlBlob';

const bytesOf = (blob: Blob) =>
  new Promise<number[]>((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve([...new Uint8Array(reader.result as ArrayBuffer)]);
    reader.readAsArrayBuffer(blob);
  });

describe('blobOfDataUrl', () => {
  it.each([
    ['an image', 'data:image/png;base64,AAEC/w==', 'image/png', [0, 1, 2, 255]],
    ['a video', 'data:video/x-matroska;base64,GkXfow==', 'video/x-matroska', [26, 69, 223, 163]],
    ['an empty file', 'data:image/png;base64,', 'image/png', []],
  ])('gives the bytes and type of %s', async (_case, url, type, bytes) => {
    const blob = blobOfDataUrl(url);
    expect(blob?.type).toBe(type);
    expect(await bytesOf(blob!)).toEqual(bytes);
  });

  it.each([
    ['another scheme', 'blob:kavo://app/1'],
    ['no comma', 'data:image/png;base64'],
    ['text that is not base64', 'data:image/png,AAAA'],
    ['broken base64', 'data:image/png;base64,A*=='],
  ])('gives null for %s', (_case, url) => {
    expect(blobOfDataUrl(url)).toBeNull();
  });
});
