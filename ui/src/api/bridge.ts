import type { ArgsParam, CommandAnswer, CommandName, EventMap, EventName } from './commands';
import type { EventHandler, KavoChannelObject, UnlistenFn } from './types';

export interface Bridge {
  /** Calls a command with one object of arguments; rejects with the command's error text. */
  invoke<K extends CommandName>(command: K, ...args: ArgsParam<K>): Promise<CommandAnswer<K>>;
  /** Subscribes to an event; the promise gives the function that unsubscribes. */
  listen<E extends EventName>(event: E, handler: EventHandler<EventMap[E]>): Promise<UnlistenFn>;
  /** The product version the framework reports. */
  getVersion(): Promise<string>;
}

interface PendingCall {
  command: string;
  resolve: (value: unknown) => void;
  reject: (error: Error) => void;
}

function parseJson(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

/** The arguments with a snake_case copy of every camelCase key beside it. */
export function withSnakeCaseCopies(args: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) {
    out[key] = value;
    const snake = key.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`);
    if (snake !== key) out[snake] = value;
  }
  return out;
}

/**
 * Command calls and events over the framework's channel object. The channel is connected on
 * first use, once per page load. `pageReady` goes out right after the answer and event signals
 * are connected: listeners registered while the page mounts are in place by then, since the
 * connection completes asynchronously, so the events the framework queued reach them.
 */
export function createBridge(connect: () => Promise<KavoChannelObject>): Bridge {
  const pending = new Map<number, PendingCall>();
  /** The leading parts of the long answers still coming, by call. */
  const parts = new Map<number, string[]>();
  const listeners = new Map<string, Set<{ handler: EventHandler<unknown> }>>();
  let nextCallId = 1;
  let channel: Promise<KavoChannelObject> | undefined;

  function onAnswerPart(callId: number, part: string): void {
    if (!pending.has(callId)) return;
    const head = parts.get(callId);
    if (head) head.push(part);
    else parts.set(callId, [part]);
  }

  function onAnswered(callId: number, ok: boolean, rest: string): void {
    const call = pending.get(callId);
    if (!call) return;
    pending.delete(callId);
    const head = parts.get(callId);
    parts.delete(callId);
    const payloadJson = head ? head.join('') + rest : rest;
    const parsed = parseJson(payloadJson);
    if (ok) {
      if (parsed.ok) call.resolve(parsed.value);
      else call.reject(new Error(`Malformed answer to ${call.command}: ${payloadJson}`));
      return;
    }
    // A failure carries its message as a JSON string; anything else is shown as it came.
    const message = parsed.ok && typeof parsed.value === 'string' ? parsed.value : payloadJson;
    call.reject(new Error(message));
  }

  function onEvent(name: string, payloadJson: string): void {
    const registrations = listeners.get(name);
    if (!registrations || registrations.size === 0) return;
    const parsed = parseJson(payloadJson);
    if (!parsed.ok) {
      console.error(`Dropped event ${name} with a malformed payload: ${payloadJson}`);
      return;
    }
    // A copy, so that a handler that unlistens does not disturb the iteration.
    for (const registration of [...registrations]) {
      registration.handler({ event: name, payload: parsed.value });
    }
  }

  function connected(): Promise<KavoChannelObject> {
    channel ??= connect().then((object) => {
      object.answerPart.connect(onAnswerPart);
      object.answered.connect(onAnswered);
      object.event.connect(onEvent);
      object.pageReady();
      return object;
    });
    return channel;
  }

  async function invoke<K extends CommandName>(
    command: K,
    ...[args]: ArgsParam<K>
  ): Promise<CommandAnswer<K>> {
    const argsJson = JSON.stringify(withSnakeCaseCopies((args ?? {}) as Record<string, unknown>));
    const object = await connected();
    return new Promise<CommandAnswer<K>>((resolve, reject) => {
      const callId = nextCallId++;
      pending.set(callId, { command, resolve: resolve as (value: unknown) => void, reject });
      object.invoke(callId, command, argsJson);
    });
  }

  async function listen<E extends EventName>(
    event: E,
    handler: EventHandler<EventMap[E]>,
  ): Promise<UnlistenFn> {
    const registration = { handler: handler as EventHandler<unknown> };
    let registrations = listeners.get(event);
    if (!registrations) {
      registrations = new Set();
      listeners.set(event, registrations);
    }
    registrations.add(registration);
    const unlisten = () => {
      listeners.get(event)?.delete(registration);
    };
    try {
      await connected();
    } catch (error) {
      unlisten();
      throw error;
    }
    return unlisten;
  }

  return { invoke, listen, getVersion: () => invoke('app:version') };
}
