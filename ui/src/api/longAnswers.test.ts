import { describe, expect, it } from 'vitest';
import { byKindReader, inPlaceReader, workerReader, type Decoded } from './longAnswers';
import type { LongAnswerMessage, LongAnswerReply } from './longAnswers.worker';

/** A worker that records what it is sent and answers when told. */
class FakeWorker extends EventTarget {
  readonly posted: LongAnswerMessage[] = [];
  terminated = false;
  postMessage(message: LongAnswerMessage) {
    this.posted.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  reply(callId: number, decoded: Decoded) {
    const data: LongAnswerReply = { callId, decoded };
    this.dispatchEvent(new MessageEvent('message', { data }));
  }
}

function setup() {
  const workers: FakeWorker[] = [];
  const reader = workerReader(() => {
    const worker = new FakeWorker();
    workers.push(worker);
    return worker as unknown as Worker;
  });
  return { workers, reader };
}

describe('workerReader', () => {
  it('sends each part to one worker as it comes and takes the value it answers', async () => {
    const { workers, reader } = setup();
    reader.part(1, '["a",');
    reader.part(2, '{"b":');
    reader.part(1, '"c",');
    const first = reader.finish(1, '"d"]');
    expect(workers).toHaveLength(1);
    expect(workers[0].posted).toEqual([
      { callId: 1, text: '["a",', last: false },
      { callId: 2, text: '{"b":', last: false },
      { callId: 1, text: '"c",', last: false },
      { callId: 1, text: '"d"]', last: true },
    ]);
    workers[0].reply(1, { ok: true, value: ['a', 'c', 'd'] });
    await expect(first).resolves.toEqual({ ok: true, value: ['a', 'c', 'd'] });
  });

  it.each(['error', 'messageerror'])(
    'on an %s answers its calls as unread, and the next call starts a new worker',
    async (failure) => {
      const { workers, reader } = setup();
      reader.part(1, '"waiting');
      const waiting = reader.finish(1, '"');
      reader.part(2, '"its parts are lost');
      workers[0].dispatchEvent(new Event(failure));
      expect(workers[0].terminated).toBe(true);
      await expect(waiting).resolves.toEqual({ ok: false, text: '' });
      await expect(reader.finish(2, '"')).resolves.toEqual({ ok: false, text: '' });
      reader.part(3, '"new');
      const fresh = reader.finish(3, '"');
      expect(workers).toHaveLength(2);
      workers[1].reply(3, { ok: true, value: 'new' });
      await expect(fresh).resolves.toEqual({ ok: true, value: 'new' });
    },
  );
});

describe('byKindReader', () => {
  it('reads the answers that are JSON strings in the worker and the others in place', async () => {
    const { workers, reader: inWorker } = setup();
    const reader = byKindReader(inWorker, inPlaceReader());
    reader.part(1, '"data:video/mp4;');
    reader.part(2, '[{"name":');
    reader.part(1, 'base64,AA');
    reader.part(2, '"a"}]');
    const rows = reader.finish(2, '');
    const dataUrl = reader.finish(1, 'AA"');
    await expect(rows).resolves.toEqual({ ok: true, value: [{ name: 'a' }] });
    expect(workers[0].posted.map(({ callId }) => callId)).toEqual([1, 1, 1]);
    workers[0].reply(1, { ok: true, value: 'data:video/mp4;base64,AAAA' });
    await expect(dataUrl).resolves.toEqual({ ok: true, value: 'data:video/mp4;base64,AAAA' });
  });
});
