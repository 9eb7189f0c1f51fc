// Long answers (a preview's data URL is 28 MB, 5,000 rows are 1.5 MB) come in parts. A long
// string's join and parse would hold the page's main thread for tens of milliseconds; in a worker
// they cost the main thread one copy of the string as it comes back. An array of thousands of
// objects costs more to take back from a worker than to parse where it is needed.
import type { LongAnswerMessage, LongAnswerReply } from './longAnswers.worker';

/** An answer's text decoded: its value, or the text itself when it is not JSON. */
export type Decoded = { ok: true; value: unknown } | { ok: false; text: string };

export function decodeJson(text: string): Decoded {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false, text };
  }
}

/** Reads the answers that came in parts; the parts of a call come in order, then its rest. */
export interface LongAnswerReader {
  part(callId: number, text: string): void;
  finish(callId: number, rest: string): Promise<Decoded>;
}

/** The parts of the answers still coming, by call. */
export class PartJoiner {
  private readonly parts = new Map<number, string[]>();

  add(callId: number, text: string): void {
    const head = this.parts.get(callId);
    if (head) head.push(text);
    else this.parts.set(callId, [text]);
  }

  /** The call's whole text, its parts forgotten. */
  take(callId: number, rest: string): string {
    const head = this.parts.get(callId);
    this.parts.delete(callId);
    return head ? head.join('') + rest : rest;
  }
}

/** Joins and parses on the calling thread: where no worker can run. */
export function inPlaceReader(): LongAnswerReader {
  const joiner = new PartJoiner();
  return {
    part: (callId, text) => joiner.add(callId, text),
    finish: async (callId, rest) => decodeJson(joiner.take(callId, rest)),
  };
}

const UNREAD: Decoded = { ok: false, text: '' };

/**
 * Hands each part to a worker as it comes, which joins and parses the answer: the main thread
 * only copies the parts over and takes the value back. A worker that fails answers its calls
 * as unread, and the next call's parts start a new one.
 */
export function workerReader(start: () => Worker): LongAnswerReader {
  interface Current {
    worker: Worker;
    waiting: Map<number, (decoded: Decoded) => void>;
    calls: Set<number>;
  }
  let current: Current | undefined;
  /** The worker each call's parts went to. */
  const owners = new Map<number, Current>();

  const open = (): Current => {
    if (current) return current;
    const made: Current = { worker: start(), waiting: new Map(), calls: new Set() };
    const fail = () => {
      if (current === made) current = undefined;
      made.worker.terminate();
      for (const resolve of made.waiting.values()) resolve(UNREAD);
      made.waiting.clear();
      for (const callId of made.calls) owners.delete(callId);
    };
    made.worker.addEventListener('message', ({ data }: MessageEvent<LongAnswerReply>) => {
      made.waiting.get(data.callId)?.(data.decoded);
      made.waiting.delete(data.callId);
    });
    made.worker.addEventListener('error', fail);
    made.worker.addEventListener('messageerror', fail);
    current = made;
    return made;
  };
  const post = (to: Current, message: LongAnswerMessage) => to.worker.postMessage(message);

  return {
    part(callId, text) {
      const owner = owners.get(callId) ?? open();
      owners.set(callId, owner);
      owner.calls.add(callId);
      post(owner, { callId, text, last: false });
    },
    finish(callId, rest) {
      const owner = owners.get(callId);
      owners.delete(callId);
      // Its parts were lost with a worker that failed.
      if (!owner) return Promise.resolve(UNREAD);
      owner.calls.delete(callId);
      return new Promise((resolve) => {
        owner.waiting.set(callId, resolve);
        post(owner, { callId, text: rest, last: true });
      });
    },
  };
}

/**
 * Reads an answer that is a JSON string (its first part opens one) with `strings`, any other
 * with `others`.
 */
export function byKindReader(
  strings: LongAnswerReader,
  others: LongAnswerReader,
): LongAnswerReader {
  const readers = new Map<number, LongAnswerReader>();
  return {
    part(callId, text) {
      let reader = readers.get(callId);
      if (!reader) {
        reader = text.startsWith('"') ? strings : others;
        readers.set(callId, reader);
      }
      reader.part(callId, text);
    },
    finish(callId, rest) {
      const reader = readers.get(callId) ?? others;
      readers.delete(callId);
      return reader.finish(callId, rest);
    },
  };
}
