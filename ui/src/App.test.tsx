import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fake } from './api/fake';
import { App } from './App';

const IDLE = { indexing: false, ready: false, indexedCount: 0, lastError: null };

beforeEach(() => {
  fake.handle('sync_window_theme_command', () => null);
  fake.handle('app:version', () => '0.1.13');
  fake.handle('get_desktop_settings', () => ({
    backgroundModeEnabled: true,
    shortcutEnabled: false,
    shortcut: '',
    rememberWindowBounds: true,
  }));
  fake.handle('list_drives', () => [
    {
      letter: 'C',
      path: 'C:\\',
      filesystem: '',
      driveType: 'fixed',
      isNtfs: true,
      canOpenVolume: true,
    },
  ]);
  fake.handle('start_indexing', () => ({ ...IDLE, indexing: true }));
  fake.handle('index_status', () => IDLE);
});

afterEach(cleanup);

describe('App', () => {
  it('at mount syncs the theme, asks for the version and settings, lists the drives, then starts indexing', async () => {
    render(<App />);
    // The whole page mounts here, which takes seconds on a loaded machine.
    await waitFor(() => expect(fake.calls('start_indexing')).toHaveLength(1), { timeout: 15000 });
    // The status poll runs on its own timer and may fire while a loaded machine mounts the page.
    const startCalls = fake
      .calls()
      .map((call) => call.command)
      .filter((c) => c !== 'index_status');
    expect(startCalls).toEqual([
      'sync_window_theme_command',
      'app:version',
      'get_desktop_settings',
      'list_drives',
      'start_indexing',
    ]);
    expect(screen.getByRole('button', { name: 'Hotkey off' })).toBeTruthy();
    expect(screen.getByRole('option', { name: 'C: (Unknown)' })).toBeTruthy();
  }, 30000);
});
