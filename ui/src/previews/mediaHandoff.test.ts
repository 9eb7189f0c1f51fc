import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MediaHandoff } from './mediaHandoff';

const made: string[] = [];
const revoked: string[] = [];

beforeEach(() => {
  made.length = 0;
  revoked.length = 0;
  URL.createObjectURL = vi.fn((blob: Blob) => {
    const url = `blob:kavo://app/${made.length}-${blob.type}`;
    made.push(url);
    return url;
  });
  URL.revokeObjectURL = vi.fn((url: string) => void revoked.push(url));
});
afterEach(() => vi.restoreAllMocks());

const blobMaker = (answer: 'blob' | 'null' | 'throw' = 'blob') =>
  vi.fn(async (dataUrl: string) => {
    if (answer === 'throw') throw new Error('worker gone');
    return answer === 'null'
      ? null
      : new Blob(['x'], { type: dataUrl.slice(5, dataUrl.indexOf(';')) });
  });

describe('MediaHandoff', () => {
  it.each([
    ['an image', 'data:image/png;base64,eA==', 'blob:kavo://app/0-image/png', 1],
    ['a video', 'data:video/mp4;base64,eA==', 'blob:kavo://app/0-video/mp4', 1],
    // A PDF's data URL only says that the file was read within its cap.
    ['a PDF', 'data:application/pdf;base64,eA==', 'data:application/pdf;base64,eA==', 0],
  ])('hands %s over', async (_case, dataUrl, shown, blobs) => {
    const makeBlob = blobMaker();
    expect(await new MediaHandoff(makeBlob).urlOf(dataUrl)).toBe(shown);
    expect(makeBlob).toHaveBeenCalledTimes(blobs);
  });

  it.each(['null', 'throw'] as const)(
    'gives nothing when the worker answers %s',
    async (answer) => {
      const handoff = new MediaHandoff(blobMaker(answer));
      expect(await handoff.urlOf('data:video/mp4;base64,eA==')).toBeUndefined();
      expect(made).toEqual([]);
    },
  );

  it('revokes an object URL it made once released, once only, and no other URL', async () => {
    const handoff = new MediaHandoff(blobMaker());
    const url = await handoff.urlOf('data:image/png;base64,eA==');
    handoff.release('data:application/pdf;base64,eA==');
    handoff.release('blob:kavo://app/elsewhere');
    expect(revoked).toEqual([]);
    handoff.release(url);
    handoff.release(url);
    expect(revoked).toEqual([url]);
  });

  it('revokes what it holds when disposed of, and what comes after at once', async () => {
    let finish: (blob: Blob) => void = () => {};
    const late = new Promise<Blob>((resolve) => (finish = resolve));
    const makeBlob = vi
      .fn()
      .mockResolvedValueOnce(new Blob(['a']))
      .mockReturnValueOnce(late);
    const handoff = new MediaHandoff(makeBlob);
    const held = await handoff.urlOf('data:image/png;base64,eA==');
    const coming = handoff.urlOf('data:video/mp4;base64,eA==');
    handoff.dispose();
    expect(revoked).toEqual([held]);
    finish(new Blob(['b']));
    expect(await coming).toBeUndefined();
    expect(made).toEqual([held]);
  });
});
