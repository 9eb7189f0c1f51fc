import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DataUrlRequests } from './dataUrlRequests';

function setup() {
  const replies: { path: string; resolve: (value: unknown) => void; reject: (e: Error) => void }[] =
    [];
  const load = vi.fn(
    (path: string) => new Promise((resolve, reject) => replies.push({ path, resolve, reject })),
  );
  const delivered: [string, string][] = [];
  const requests = new DataUrlRequests(load, (key, url) => delivered.push([key, url]));
  return { requests, load, replies, delivered };
}

const target = (n: number) => ({ key: `k${n}`, path: `C:\\v${n}.mp4` });
const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('DataUrlRequests', () => {
  it('asks once the target has rested 200 ms and delivers a data: reply', async () => {
    const { requests, load, replies, delivered } = setup();
    requests.want(target(1));
    await vi.advanceTimersByTimeAsync(199);
    expect(load).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(load).toHaveBeenCalledWith('C:\\v1.mp4');
    replies[0].resolve('data:video/mp4;base64,AA==');
    await flush();
    expect(delivered).toEqual([['k1', 'data:video/mp4;base64,AA==']]);
  });

  it('asks nothing for targets passed over faster than the rest', async () => {
    const { requests, load } = setup();
    for (let n = 0; n < 30; n += 1) {
      requests.want(target(n));
      await vi.advanceTimersByTimeAsync(60);
    }
    expect(load).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(200);
    expect(load.mock.calls).toEqual([['C:\\v29.mp4']]);
  });

  it('keeps one request in flight: a newer target waits, and the old reply is dropped', async () => {
    const { requests, load, replies, delivered } = setup();
    requests.want(target(1));
    await vi.advanceTimersByTimeAsync(200);
    requests.want(target(2));
    await vi.advanceTimersByTimeAsync(500);
    expect(load).toHaveBeenCalledTimes(1);
    replies[0].resolve('data:video/mp4;base64,OLD=');
    await flush();
    expect(delivered).toEqual([]);
    expect(load.mock.calls.map(([path]) => path)).toEqual(['C:\\v1.mp4', 'C:\\v2.mp4']);
    replies[1].resolve('data:video/mp4;base64,NEW=');
    await flush();
    expect(delivered).toEqual([['k2', 'data:video/mp4;base64,NEW=']]);
  });

  it.each([
    [
      'a failure',
      (reply: { reject: (e: Error) => void }) => reply.reject(new Error('Preview skipped')),
    ],
    [
      'a reply that is no data URL',
      (reply: { resolve: (v: unknown) => void }) => reply.resolve('file:///x'),
    ],
  ])('ignores %s and does not ask again on the same occasion', async (_case, answer) => {
    const { requests, load, replies, delivered } = setup();
    requests.want(target(1));
    await vi.advanceTimersByTimeAsync(200);
    answer(replies[0] as never);
    await vi.advanceTimersByTimeAsync(1000);
    expect(load).toHaveBeenCalledTimes(1);
    expect(delivered).toEqual([]);
  });

  it('sends nothing after the target is withdrawn', async () => {
    const { requests, load, replies, delivered } = setup();
    requests.want(target(1));
    await vi.advanceTimersByTimeAsync(200);
    requests.want(null);
    replies[0].resolve('data:video/mp4;base64,AA==');
    await vi.advanceTimersByTimeAsync(1000);
    expect(load).toHaveBeenCalledTimes(1);
    expect(delivered).toEqual([]);
  });
});
