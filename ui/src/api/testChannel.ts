// A stand-in for the framework's channel object, recording what the page does with it.
import type { ChannelSignal, KavoChannelObject } from './types';

function signal<A extends unknown[]>(log: string[], name: string) {
  const callbacks = new Set<(...args: A) => void>();
  const api: ChannelSignal<A> = {
    connect(callback) {
      log.push(`${name}.connect`);
      callbacks.add(callback);
    },
    disconnect(callback) {
      callbacks.delete(callback);
    },
  };
  return { api, fire: (...args: A) => callbacks.forEach((callback) => callback(...args)) };
}

export function makeTestChannel() {
  const log: string[] = [];
  const sent: { callId: number; command: string; argsJson: string }[] = [];
  const answerPart = signal<[number, string]>(log, 'answerPart');
  const answered = signal<[number, boolean, string]>(log, 'answered');
  const event = signal<[string, string]>(log, 'event');
  const object: KavoChannelObject = {
    invoke(callId, command, argsJson) {
      sent.push({ callId, command, argsJson });
    },
    pageReady() {
      log.push('pageReady');
    },
    answerPart: answerPart.api,
    answered: answered.api,
    event: event.api,
  };
  return {
    object,
    log,
    sent,
    answerPart: answerPart.fire,
    answer: answered.fire,
    emit: event.fire,
    /** The call id of the last command sent. */
    lastCallId: () => sent[sent.length - 1].callId,
  };
}
