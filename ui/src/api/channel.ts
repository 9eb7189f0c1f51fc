import type { KavoChannelObject } from './types';

/** Where the framework serves the web channel's client script. */
export const CHANNEL_SCRIPT_URL = 'qrc:///qtwebchannel/qwebchannel.js';

const NOT_AVAILABLE = 'The desktop bridge is not available.';

interface WebChannel {
  objects: Record<string, unknown>;
}

declare global {
  interface Window {
    QWebChannel?: new (transport: unknown, ready: (channel: WebChannel) => void) => unknown;
    qt?: { webChannelTransport?: unknown };
  }
}

function loadChannelScript(): Promise<void> {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = CHANNEL_SCRIPT_URL;
    script.addEventListener('load', () => resolve(), { once: true });
    script.addEventListener('error', () => reject(new Error(NOT_AVAILABLE)), { once: true });
    document.head.appendChild(script);
  });
}

/**
 * Loads the channel client (unless the page already has it), opens the channel and answers the
 * framework's "kavo" object.
 */
export async function connectChannel(): Promise<KavoChannelObject> {
  if (!window.QWebChannel) await loadChannelScript();
  const { QWebChannel, qt } = window;
  if (!QWebChannel || !qt?.webChannelTransport) throw new Error(NOT_AVAILABLE);
  const transport = qt.webChannelTransport;
  return new Promise((resolve, reject) => {
    new QWebChannel(transport, (channel) => {
      const object = channel.objects.kavo;
      if (object) resolve(object as KavoChannelObject);
      else reject(new Error(NOT_AVAILABLE));
    });
  });
}
