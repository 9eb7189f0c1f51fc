// The page's interface to the desktop framework: commands, events, asset URLs, version.
import { createBridge } from './bridge';
import { connectChannel } from './channel';

export { convertFileSrc } from './assetUrl';
export type { EventHandler, EventMessage, UnlistenFn } from './types';

const bridge = createBridge(connectChannel);

/** Calls a command with one object of arguments; rejects with the command's error text. */
export const invoke = bridge.invoke;

/** Subscribes to an event; the promise gives the function that unsubscribes. */
export const listen = bridge.listen;

/** The product version the framework reports. */
export function getVersion(): Promise<string> {
  return invoke<string>('app:version');
}
