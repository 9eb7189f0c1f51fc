import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fake } from './api/fake';
import { App } from './App';
import type { IndexStatus } from './types';

vi.mock('./api', () => import('./api/fake'));

const INDEXED_2048 = `Indexed ${new Intl.NumberFormat().format(2048)} items`;
const READY: IndexStatus = { indexing: false, ready: true, indexedCount: 2048, lastError: null };

/** Moves the clock on and lets the answers of the polls it fires arrive. */
async function advance(ms: number) {
  await act(() => vi.advanceTimersByTimeAsync(ms));
}

beforeEach(() => {
  vi.useFakeTimers();
  fake.reset();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('App', () => {
  it('shows the product name and the idle status before the first poll, which comes after 700 ms', async () => {
    fake.handle('index_status', () => READY);
    render(<App />);
    expect(screen.getByRole('heading', { name: 'KavoSearch' })).toBeTruthy();
    expect(screen.getByText('Indexer idle')).toBeTruthy();
    await advance(699);
    expect(fake.calls()).toEqual([]);
    await advance(1);
    expect(fake.calls()).toEqual([{ command: 'index_status', args: {} }]);
    expect(screen.getByText(INDEXED_2048)).toBeTruthy();
  });

  it('polls every 700 ms, each answer replacing the status', async () => {
    const answers: IndexStatus[] = [
      { indexing: true, ready: false, indexedCount: 10, lastError: null },
      { indexing: false, ready: true, indexedCount: 20, lastError: 'Failed to read the change journal' },
      READY,
    ];
    fake.handle('index_status', () => answers.shift());
    render(<App />);
    await advance(700);
    expect(screen.getByText('Indexing 10 items...')).toBeTruthy();
    await advance(700);
    expect(screen.getByText('Indexed 20 items')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe('Failed to read the change journal');
    await advance(700);
    expect(screen.getByText(INDEXED_2048)).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(fake.calls('index_status')).toHaveLength(3);
  });

  it('keeps the status on a failed poll, shows the failure and polls on', async () => {
    let fail = false;
    fake.handle('index_status', () => {
      if (fail) throw new Error('Engine unavailable');
      return READY;
    });
    render(<App />);
    await advance(700);
    fail = true;
    await advance(700);
    expect(screen.getByText(INDEXED_2048)).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe('Engine unavailable');
    fail = false;
    await advance(700);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('stops polling when it goes away', async () => {
    fake.handle('index_status', () => READY);
    const { unmount } = render(<App />);
    await advance(700);
    unmount();
    await advance(2100);
    expect(fake.calls('index_status')).toHaveLength(1);
  });
});
