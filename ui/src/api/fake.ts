// Test stand-in for the interface module, with the same exports plus the `fake` controller:
//   vi.mock('../api', () => import('../api/fake'));
// Commands are answered by handlers the test registers; events are emitted by the test.
// Arguments, answers and payloads pass through JSON as they do over the real channel.
import type { EventHandler, UnlistenFn } from './types';

export { convertFileSrc } from './assetUrl';
export type { EventHandler, EventMessage, UnlistenFn } from './types';

export type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
}

const handlers = new Map<string, CommandHandler>();
const listeners = new Map<string, Set<{ handler: EventHandler<unknown> }>>();
const calls: RecordedCall[] = [];

function throughJson<T>(value: unknown): T {
  return JSON.parse(JSON.stringify(value ?? null)) as T;
}

export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const sent = throughJson<Record<string, unknown>>(args);
  calls.push({ command, args: sent });
  const handler = handlers.get(command);
  if (!handler) throw new Error(`No fake handler for ${command}`);
  try {
    return throughJson<T>(await handler(sent));
  } catch (error) {
    throw new Error(error instanceof Error ? error.message : String(error));
  }
}

export async function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const registration = { handler: handler as EventHandler<unknown> };
  let registrations = listeners.get(event);
  if (!registrations) {
    registrations = new Set();
    listeners.set(event, registrations);
  }
  registrations.add(registration);
  return () => {
    listeners.get(event)?.delete(registration);
  };
}

export function getVersion(): Promise<string> {
  return invoke<string>('app:version');
}

export const fake = {
  /** Answers `command` with the handler's value; a throw (or rejection) fails the call. */
  handle(command: string, handler: CommandHandler): void {
    handlers.set(command, handler);
  },
  /** Delivers an event to the current listeners of `event`. */
  emit(event: string, payload: unknown): void {
    for (const registration of [...(listeners.get(event) ?? [])]) {
      registration.handler({ event, payload: throughJson(payload) });
    }
  },
  listenerCount(event: string): number {
    return listeners.get(event)?.size ?? 0;
  },
  /** Every call so far, in order, with its arguments as sent. */
  calls(command?: string): RecordedCall[] {
    return command ? calls.filter((call) => call.command === command) : [...calls];
  },
  reset(): void {
    handlers.clear();
    listeners.clear();
    calls.length = 0;
  },
};
