import { describe, expect, it, vi } from 'vitest';
import { createBridge } from './bridge';
import { makeTestChannel } from './testChannel';

const WM = 'kavo-search://window-mode';

function setup() {
  const channel = makeTestChannel();
  const connect = vi.fn(async () => channel.object);
  return { channel, connect, bridge: createBridge(connect) };
}

/** Lets the channel connection and the queued promise reactions run. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('invoke', () => {
  it('sends the command with its arguments as JSON text, multi-word keys also in snake_case', async () => {
    const { channel, bridge } = setup();
    void bridge.invoke('index_status');
    void bridge.invoke('start_indexing', {
      drive: 'C',
      includeFolders: true,
      includeAllDrives: undefined,
    });
    void bridge.invoke('sync_window_theme_command', {
      themeMode: 'dark',
      titleBarTextColor: '#fff',
    });
    await settle();
    expect(channel.sent.map(({ command, argsJson }) => [command, argsJson])).toEqual([
      ['index_status', '{}'],
      ['start_indexing', '{"drive":"C","includeFolders":true,"include_folders":true}'],
      [
        'sync_window_theme_command',
        '{"themeMode":"dark","theme_mode":"dark","titleBarTextColor":"#fff","title_bar_text_color":"#fff"}',
      ],
    ]);
    expect(new Set(channel.sent.map(({ callId }) => callId)).size).toBe(3);
  });

  it.each([
    ['null', null],
    ['true', true],
    ['[{"letter":"C"}]', [{ letter: 'C' }]],
    ['{"indexing":false,"indexedCount":12}', { indexing: false, indexedCount: 12 }],
    ['"0.1.13"', '0.1.13'],
  ])('resolves with the decoded value of %s', async (payloadJson, value) => {
    const { channel, bridge } = setup();
    const result = bridge.invoke('index_status');
    await settle();
    channel.answer(channel.lastCallId(), true, payloadJson);
    await expect(result).resolves.toEqual(value);
  });

  it('joins a long answer from its parts, which belong to their own call', async () => {
    const { channel, bridge } = setup();
    const first = bridge.invoke('load_preview_data_url', { path: 'C:\\a.mp4' });
    const second = bridge.invoke('index_status');
    await settle();
    const [one, two] = channel.sent.map(({ callId }) => callId);
    channel.answerPart(one, '"data:video/mp4;');
    channel.answerPart(two, '{"indexing":');
    channel.answerPart(one, 'base64,');
    channel.answerPart(4242, 'for no call');
    channel.answer(one, true, 'AAAA"');
    channel.answer(two, true, 'false}');
    await expect(first).resolves.toBe('data:video/mp4;base64,AAAA');
    await expect(second).resolves.toEqual({ indexing: false });
    // A later call with a whole answer carries nothing of them.
    const third = bridge.invoke('index_status');
    await settle();
    channel.answer(channel.lastCallId(), true, 'null');
    await expect(third).resolves.toBeNull();
  });

  it.each([
    ['a JSON string: its text', '"Index is not ready"', 'Index is not ready'],
    ['a JSON string with escapes', '"Path \\"C:\\\\x\\" not found"', 'Path "C:\\x" not found'],
    ['other JSON: the raw text', '{"code":5}', '{"code":5}'],
    ['malformed JSON: the raw text', 'boom', 'boom'],
  ])('rejects with an Error whose message is, for %s', async (_name, payloadJson, message) => {
    const { channel, bridge } = setup();
    const result = bridge.invoke('index_status');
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
    const first = bridge.invoke('cancel_search');
    const second = bridge.invoke('app:name');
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
    await expect(bridge.invoke('open_file', { path: 1n as unknown as string })).rejects.toThrow(
      TypeError,
    );
    await settle();
    expect(channel.sent).toEqual([]);
  });
});

describe('listen', () => {
  it('delivers the named event with its decoded payload until unlistened', async () => {
    const { channel, bridge } = setup();
    const seen: unknown[] = [];
    const unlisten = await bridge.listen(WM, (event) => seen.push(event));
    channel.emit(WM, '{"mode":"quick"}');
    channel.emit('other', '{"mode":"full"}');
    unlisten();
    unlisten();
    channel.emit(WM, '{"mode":"full"}');
    expect(seen).toEqual([{ event: WM, payload: { mode: 'quick' } }]);
  });

  it('unlistens only its own registration, even of the same handler', async () => {
    const { channel, bridge } = setup();
    const handler = vi.fn();
    const first = await bridge.listen(WM, handler);
    await bridge.listen(WM, handler);
    first();
    channel.emit(WM, '1');
    expect(handler).toHaveBeenCalledTimes(1);
  });

  it('reaches every handler when one unlistens another while the event is delivered', async () => {
    const { channel, bridge } = setup();
    const later = vi.fn();
    let unlistenLater = () => {};
    await bridge.listen(WM, () => unlistenLater());
    unlistenLater = await bridge.listen(WM, later);
    channel.emit(WM, 'null');
    channel.emit(WM, 'null');
    expect(later).toHaveBeenCalledTimes(1);
  });

  it('drops an event whose payload does not parse', async () => {
    const { channel, bridge } = setup();
    const handler = vi.fn();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await bridge.listen(WM, handler);
    channel.emit(WM, '{');
    expect(handler).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalledOnce();
  });
});

describe('connection', () => {
  it('connects once and calls pageReady once, after the answer and event signals are set', async () => {
    const { channel, connect, bridge } = setup();
    const handler = vi.fn();
    await Promise.all([bridge.listen(WM, handler), bridge.listen(WM, handler)]);
    void bridge.invoke('index_status');
    void bridge.invoke('list_drives');
    await settle();
    expect(connect).toHaveBeenCalledOnce();
    expect(channel.log).toEqual([
      'answerPart.connect',
      'answered.connect',
      'event.connect',
      'pageReady',
    ]);
  });

  it('has listeners registered before the channel is up receive the first events', async () => {
    const { channel, bridge } = setup();
    const handler = vi.fn();
    // As the framework does: the events it queued go out as soon as pageReady arrives.
    channel.object.pageReady = () => channel.emit(WM, '"queued"');
    void bridge.listen(WM, handler);
    await settle();
    expect(handler).toHaveBeenCalledWith({ event: WM, payload: 'queued' });
  });

  it('fails every call, and every listen, when the channel cannot be connected', async () => {
    const connect = vi.fn(async () => {
      throw new Error('The desktop bridge is not available.');
    });
    const bridge = createBridge(connect);
    await expect(bridge.invoke('index_status')).rejects.toThrow(
      'The desktop bridge is not available.',
    );
    await expect(bridge.listen(WM, () => {})).rejects.toThrow(
      'The desktop bridge is not available.',
    );
    expect(connect).toHaveBeenCalledOnce();
  });
});
