import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { IndexStatus } from '../api';
import { useSyncing } from './useSyncing';

const status = (indexedCount: number, changes: Partial<IndexStatus> = {}): IndexStatus => ({
  indexing: false,
  ready: true,
  indexedCount,
  lastError: null,
  ...changes,
});

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('useSyncing', () => {
  it('is on from a count change of a ready index until 1600 ms after the last change', () => {
    const hook = renderHook(({ value }) => useSyncing(value), {
      initialProps: { value: status(10) },
    });
    expect(hook.result.current).toBe(false);
    hook.rerender({ value: status(11) });
    expect(hook.result.current).toBe(true);
    act(() => vi.advanceTimersByTime(1000));
    hook.rerender({ value: status(12) });
    act(() => vi.advanceTimersByTime(1599));
    expect(hook.result.current).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect(hook.result.current).toBe(false);
  });

  it.each([
    ['the first count seen', [status(5)]],
    ['counts while indexing', [status(5, { indexing: true }), status(9, { indexing: true })]],
    ['counts of an index not ready', [status(5, { ready: false }), status(9, { ready: false })]],
  ])('stays off for %s', (_name, values) => {
    const hook = renderHook(({ value }) => useSyncing(value), {
      initialProps: { value: values[0] },
    });
    for (const value of values.slice(1)) hook.rerender({ value });
    expect(hook.result.current).toBe(false);
  });

  it('shows the final count of a run that ends, and goes off when the index stops being ready', () => {
    const hook = renderHook(({ value }) => useSyncing(value), {
      initialProps: { value: status(5, { indexing: true, ready: false }) },
    });
    hook.rerender({ value: status(900) });
    expect(hook.result.current).toBe(true);
    hook.rerender({ value: status(900, { ready: false }) });
    expect(hook.result.current).toBe(false);
    act(() => vi.advanceTimersByTime(5000));
    expect(hook.result.current).toBe(false);
  });
});
