import type { ArgsParam, CommandAnswer, CommandName, EventMap, EventName } from './commands';
import { decodeJson, inPlaceReader, type Decoded, type LongAnswerReader } from './longAnswers';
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
 * connection completes asynchronously, so the events the framework queued reach them. Answers
 * that come in parts are read by `longAnswers`.
 */
export function createBridge(
  connect: () => Promise<KavoChannelObject>,
  longAnswers: LongAnswerReader = inPlaceReader(),
): Bridge {
  const pending = new Map<number, PendingCall>();
  /** The calls whose answers are coming in parts. */
  const inParts = new Set<number>();
  const listeners = new Map<string, Set<{ handler: EventHandler<unknown> }>>();
  let nextCallId = 1;
  let channel: Promise<KavoChannelObject> | undefined;

  function onAnswerPart(callId: number, part: string): void {
    if (!pending.has(callId)) return;
    inParts.add(callId);
    longAnswers.part(callId, part);
  }

  function onAnswered(callId: number, ok: boolean, rest: string): void {
    const call = pending.get(callId);
    if (!call) return;
    pending.delete(callId);
    const settle = (decoded: Decoded) => {
      if (ok) {
        if (decoded.ok) call.resolve(decoded.value);
        else call.reject(new Error(`Malformed answer to ${call.command}: ${decoded.text}`));
        return;
      }
      // A failure carries its message as a JSON string; anything else as its JSON text.
      if (!decoded.ok) call.reject(new Error(decoded.text));
      else if (typeof decoded.value === 'string') call.reject(new Error(decoded.value));
      else call.reject(new Error(JSON.stringify(decoded.value)));
    };
    if (!inParts.delete(callId)) settle(decodeJson(rest));
    else void longAnswers.finish(callId, rest).then(settle);
  }

  function onEvent(name: string, payloadJson: string): void {
    const registrations = listeners.get(name);
    if (!registrations || registrations.size === 0) return;
    const parsed = decodeJson(payloadJson);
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
