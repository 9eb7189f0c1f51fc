// The page's interface to the desktop framework: commands, events, asset URLs, version.
import { createBridge } from './bridge';
import { connectChannel } from './channel';
import { byKindReader, inPlaceReader, workerReader } from './longAnswers';

export { convertFileSrc } from './assetUrl';
export type * from './commands';
export type * from './records';
export type { EventHandler, EventMessage, UnlistenFn } from './types';

export const { invoke, listen, getVersion } = createBridge(
  connectChannel,
  byKindReader(
    workerReader(
      () => new Worker(new URL('./longAnswers.worker.ts', import.meta.url), { type: 'module' }),
    ),
    inPlaceReader(),
  ),
);
