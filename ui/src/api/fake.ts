// Test stand-in for the interface module: the same bridge over an in-memory channel, plus the
// `fake` controller. Every Vitest file gets it in place of the interface module (testSetup.ts).
// Commands are answered by handlers the test registers; events are emitted by the test.
// Arguments, answers and payloads pass through JSON text as they do over the real channel.
import { createBridge } from './bridge';
import type { CommandAnswer, CommandName } from './commands';
import type { KavoChannelObject } from './types';

export { convertFileSrc } from './assetUrl';
export type * from './commands';
export type * from './records';
export type { EventHandler, EventMessage, UnlistenFn } from './types';

export type CommandHandler<K extends CommandName = CommandName> = (
  args: Record<string, unknown>,
) => CommandAnswer<K> | Promise<CommandAnswer<K>>;

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
}

const handlers = new Map<string, CommandHandler>();
const calls: RecordedCall[] = [];
const answered = new Set<(callId: number, ok: boolean, payloadJson: string) => void>();
const events = new Set<(name: string, payloadJson: string) => void>();

const channel: KavoChannelObject = {
  invoke(callId, command, argsJson) {
    const args = JSON.parse(argsJson) as Record<string, unknown>;
    calls.push({ command, args });
    const reply = (ok: boolean, value: unknown) => {
      for (const callback of [...answered]) callback(callId, ok, JSON.stringify(value ?? null));
    };
    const handler = handlers.get(command);
    Promise.resolve()
      .then(() => {
        if (!handler) throw new Error(`No fake handler for ${command}`);
        return handler(args);
      })
      .then(
        (value) => reply(true, value),
        (error: unknown) => reply(false, error instanceof Error ? error.message : String(error)),
      );
  },
  pageReady() {},
  // Every answer comes whole.
  answerPart: { connect: () => {}, disconnect: () => {} },
  answered: {
    connect: (callback) => answered.add(callback),
    disconnect: (callback) => answered.delete(callback),
  },
  event: {
    connect: (callback) => events.add(callback),
    disconnect: (callback) => events.delete(callback),
  },
};

export const { invoke, listen, getVersion } = createBridge(async () => channel);

export const fake = {
  /** Answers `command` with the handler's value; a throw (or rejection) fails the call. */
  handle<K extends CommandName>(command: K, handler: CommandHandler<K>): void {
    handlers.set(command, handler as CommandHandler);
  },
  /** Delivers an event to the page's listeners of `event`. */
  emit(event: string, payload: unknown): void {
    for (const callback of [...events]) callback(event, JSON.stringify(payload ?? null));
  },
  /** Every call so far, in order, with its arguments as sent (snake_case copies included). */
  calls(command?: string): RecordedCall[] {
    return command ? calls.filter((call) => call.command === command) : [...calls];
  },
  reset(): void {
    handlers.clear();
    calls.length = 0;
  },
};
