import { describe, expect, it, vi } from 'vitest';
import { makeTestChannel } from './testChannel';

const channel = makeTestChannel();
vi.unmock('./index');
vi.mock('./channel', () => ({ connectChannel: async () => channel.object }));

const api = await import('./index');

describe('getVersion', () => {
  it('asks the framework for app:version with no arguments', async () => {
    const version = api.getVersion();
    await vi.waitFor(() => expect(channel.sent).toHaveLength(1));
    expect(channel.sent[0]).toMatchObject({ command: 'app:version', argsJson: '{}' });
    channel.answer(channel.lastCallId(), true, '"0.1.13"');
    await expect(version).resolves.toBe('0.1.13');
  });
});
