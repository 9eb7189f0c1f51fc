// Shapes shared by the page-side interface module and its test fake.

/** An event delivered to a listener: its name and its decoded payload. */
export interface EventMessage<T> {
  event: string;
  payload: T;
}

export type EventHandler<T> = (event: EventMessage<T>) => void;

/** Removes the listener it was returned for; calling it again does nothing. */
export type UnlistenFn = () => void;

/** A signal of an object published over the web channel. */
export interface ChannelSignal<A extends unknown[]> {
  connect(callback: (...args: A) => void): void;
  disconnect(callback: (...args: A) => void): void;
}

/** The object the framework publishes to the page under the name "kavo". */
export interface KavoChannelObject {
  invoke(callId: number, command: string, argsJson: string): void;
  pageReady(): void;
  /** A leading part of a long answer; the parts come in order, then `answered` with the rest. */
  answerPart: ChannelSignal<[callId: number, part: string]>;
  answered: ChannelSignal<[callId: number, ok: boolean, payloadJson: string]>;
  event: ChannelSignal<[name: string, payloadJson: string]>;
}
