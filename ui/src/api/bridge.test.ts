import { describe, expect, it, vi } from 'vitest';
import { createBridge } from './bridge';
import { makeTestChannel } from './testChannel';

function setup() {
  const channel = makeTestChannel();
  const connect = vi.fn(async () => channel.object);
  return { channel, connect, bridge: createBridge(connect) };
}

/** Lets the channel connection and the queued promise reactions run. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('invoke', () => {
  it('sends the command with its arguments as JSON text, "{}" without any', async () => {
    const { channel, bridge } = setup();
    void bridge.invoke('index_status');
    void bridge.invoke('start_indexing', { drive: 'C', includeFolders: true, skipped: undefined });
    await settle();
    expect(channel.sent.map(({ command, argsJson }) => [command, argsJson])).toEqual([
      ['index_status', '{}'],
      ['start_indexing', '{"drive":"C","includeFolders":true}'],
    ]);
    expect(new Set(channel.sent.map(({ callId }) => callId)).size).toBe(2);
  });

  it.each([
    ['null', null],
    ['true', true],
    ['[{"letter":"C"}]', [{ letter: 'C' }]],
    ['{"indexing":false,"indexedCount":12}', { indexing: false, indexedCount: 12 }],
    ['"0.1.13"', '0.1.13'],
  ])('resolves with the decoded value of %s', async (payloadJson, value) => {
    const { channel, bridge } = setup();
    const result = bridge.invoke('cmd');
    await settle();
    channel.answer(channel.lastCallId(), true, payloadJson);
    await expect(result).resolves.toEqual(value);
  });

  it.each([
    ['a JSON string: its text', '"Index is not ready"', 'Index is not ready'],
    ['a JSON string with escapes', '"Path \\"C:\\\\x\\" not found"', 'Path "C:\\x" not found'],
    ['other JSON: the raw text', '{"code":5}', '{"code":5}'],
    ['malformed JSON: the raw text', 'boom', 'boom'],
  ])('rejects with an Error whose message is, for %s', async (_name, payloadJson, message) => {
    const { channel, bridge } = setup();
    const result = bridge.invoke('cmd');
    await settle();
    channel.answer(channel.lastCallId(), false, payloadJson);
    await expect(result).rejects.toThrow(new Error(message));
  });

  it('rejects a success answer that does not parse', async () => {
    const { channel, bridge } = setup();
    const result = bridge.invoke('list_drives');
    await settle();
    channel.answer(channel.lastCallId(), true, '[1,');
    await expect(result).rejects.toThrow('Malformed answer to list_drives: [1,');
  });

  it('matches answers to calls by id, in any order, and takes only the first answer', async () => {
    const { channel, bridge } = setup();
    const first = bridge.invoke('a');
    const second = bridge.invoke('b');
    await settle();
    const [a, b] = channel.sent;
    channel.answer(9999, true, '"stray"');
    channel.answer(b.callId, true, '"B"');
    channel.answer(a.callId, false, '"A failed"');
    channel.answer(a.callId, true, '"late duplicate"');
    await expect(second).resolves.toBe('B');
    await expect(first).rejects.toThrow('A failed');
  });

  it('refuses arguments that have no JSON form without sending anything', async () => {
    const { channel, bridge } = setup();
    await expect(bridge.invoke('cmd', { size: 1n })).rejects.toThrow(TypeError);
    await settle();
    expect(channel.sent).toEqual([]);
  });
});

describe('listen', () => {
  it('delivers the named event with its decoded payload until unlistened', async () => {
    const { channel, bridge } = setup();
    const seen: unknown[] = [];
    const unlisten = await bridge.listen('kavo-search://window-mode', (event) => seen.push(event));
    channel.emit('kavo-search://window-mode', '{"mode":"quick"}');
    channel.emit('other', '{"mode":"full"}');
    unlisten();
    unlisten();
    channel.emit('kavo-search://window-mode', '{"mode":"full"}');
    expect(seen).toEqual([{ event: 'kavo-search://window-mode', payload: { mode: 'quick' } }]);
  });

  it('unlistens only its own registration, even of the same handler', async () => {
    const { channel, bridge } = setup();
    const handler = vi.fn();
    const first = await bridge.listen('e', handler);
    await bridge.listen('e', handler);
    first();
    channel.emit('e', '1');
    expect(handler).toHaveBeenCalledTimes(1);
  });

  it('reaches every handler when one unlistens another while the event is delivered', async () => {
    const { channel, bridge } = setup();
    const later = vi.fn();
    let unlistenLater = () => {};
    await bridge.listen('e', () => unlistenLater());
    unlistenLater = await bridge.listen('e', later);
    channel.emit('e', 'null');
    channel.emit('e', 'null');
    expect(later).toHaveBeenCalledTimes(1);
  });

  it('drops an event whose payload does not parse', async () => {
    const { channel, bridge } = setup();
    const handler = vi.fn();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await bridge.listen('e', handler);
    channel.emit('e', '{');
    expect(handler).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalledOnce();
  });
});

describe('connection', () => {
  it('connects once and calls pageReady once, after the answer and event signals are set', async () => {
    const { channel, connect, bridge } = setup();
    const handler = vi.fn();
    await Promise.all([bridge.listen('e', handler), bridge.listen('f', handler)]);
    void bridge.invoke('a');
    void bridge.invoke('b');
    await settle();
    expect(connect).toHaveBeenCalledOnce();
    expect(channel.log).toEqual(['answered.connect', 'event.connect', 'pageReady']);
  });

  it('has listeners registered before the channel is up receive the first events', async () => {
    const { channel, bridge } = setup();
    const handler = vi.fn();
    // As the framework does: the events it queued go out as soon as pageReady arrives.
    channel.object.pageReady = () => channel.emit('e', '"queued"');
    void bridge.listen('e', handler);
    await settle();
    expect(handler).toHaveBeenCalledWith({ event: 'e', payload: 'queued' });
  });

  it('fails every call, and every listen, when the channel cannot be connected', async () => {
    const connect = vi.fn(async () => {
      throw new Error('The desktop bridge is not available.');
    });
    const bridge = createBridge(connect);
    await expect(bridge.invoke('index_status')).rejects.toThrow('The desktop bridge is not available.');
    await expect(bridge.listen('e', () => {})).rejects.toThrow('The desktop bridge is not available.');
    expect(connect).toHaveBeenCalledOnce();
  });
});
