import { afterEach, describe, expect, it } from 'vitest';
import { CHANNEL_SCRIPT_URL, connectChannel } from './channel';
import { makeTestChannel } from './testChannel';

const TRANSPORT = { send() {} };

function channelScript(): HTMLScriptElement {
  const script = document.head.querySelector<HTMLScriptElement>(
    `script[src="${CHANNEL_SCRIPT_URL}"]`,
  );
  if (!script) throw new Error('channel script not requested');
  return script;
}

/** Stands in for the channel client script: the constructor it defines and what it is given. */
function defineWebChannel(objects: Record<string, unknown>) {
  const seen: unknown[] = [];
  window.QWebChannel = class {
    constructor(
      transport: unknown,
      ready: (channel: { objects: Record<string, unknown> }) => void,
    ) {
      seen.push(transport);
      setTimeout(() => ready({ objects }), 0);
    }
  };
  return seen;
}

afterEach(() => {
  document.head.innerHTML = '';
  delete window.QWebChannel;
  delete window.qt;
});

describe('connectChannel', () => {
  it('loads the channel client from qrc and answers the "kavo" object over the page transport', async () => {
    const { object } = makeTestChannel();
    window.qt = { webChannelTransport: TRANSPORT };
    const connected = connectChannel();
    expect(channelScript().src).toBe('qrc:///qtwebchannel/qwebchannel.js');
    const transports = defineWebChannel({ kavo: object, other: {} });
    channelScript().dispatchEvent(new Event('load'));
    await expect(connected).resolves.toBe(object);
    expect(transports).toEqual([TRANSPORT]);
  });

  it('uses a channel client the page already has without loading another', async () => {
    const { object } = makeTestChannel();
    defineWebChannel({ kavo: object });
    window.qt = { webChannelTransport: TRANSPORT };
    await expect(connectChannel()).resolves.toBe(object);
    expect(document.head.querySelector('script')).toBeNull();
  });

  it.each([
    ['the client script fails to load', () => channelScript().dispatchEvent(new Event('error'))],
    [
      'the page has no transport',
      () => {
        defineWebChannel({ kavo: makeTestChannel().object });
        channelScript().dispatchEvent(new Event('load'));
      },
    ],
    [
      'the channel publishes no "kavo" object',
      () => {
        defineWebChannel({ other: {} });
        window.qt = { webChannelTransport: TRANSPORT };
        channelScript().dispatchEvent(new Event('load'));
      },
    ],
  ])('fails when %s', async (_name, happen) => {
    const connected = connectChannel();
    happen();
    await expect(connected).rejects.toThrow('The desktop bridge is not available.');
  });
});
