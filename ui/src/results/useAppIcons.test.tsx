import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { fake } from '../api/fake';
import { installedAppToResult } from './apps';
import { installedApp } from '../common/fixtures';
import type { ResultItem } from '../common/types';
import { iconCandidates, useAppIcons, useIconCache } from './useAppIcons';

const row = (name: string, changes: Partial<ResultItem> = {}) => ({
  ...installedAppToResult(installedApp(name), null),
  ...changes,
});

/** Icon requests that the test answers itself. */
function deferredIcons() {
  const pending: { target: string; resolve: (v: string) => void; reject: (e: Error) => void }[] =
    [];
  fake.handle(
    'load_installed_app_icon_data_url',
    (args) =>
      new Promise((resolve, reject) =>
        pending.push({ target: String(args.launchTarget), resolve, reject }),
      ),
  );
  return pending;
}

function setup(initial: ResultItem[]) {
  return renderHook(
    ({ candidates }: { candidates: ResultItem[] }) => {
      const [cache, store] = useIconCache();
      const forget = useAppIcons(candidates, cache, store);
      return { cache, forget };
    },
    { initialProps: { candidates: initial } },
  );
}

const settle = () => act(async () => {});
const targets = (pending: { target: string }[]) =>
  pending.map((p) => p.target.replace('C:\\Apps\\', ''));

afterEach(cleanup);

describe('iconCandidates', () => {
  it('keeps application rows without an icon, each once, in order', () => {
    const a = row('A');
    const rows = [
      a,
      null,
      { ...row('B'), iconDataUrl: 'data:x' },
      row('C'),
      { ...a },
      { ...row('F'), resultKind: 'file' as const },
    ];
    expect(iconCandidates(rows).map((r) => r.name)).toEqual(['A', 'C']);
  });
});

describe('useAppIcons', () => {
  it('asks one at a time and stores each data URL under its app id', async () => {
    const pending = deferredIcons();
    const hook = setup([row('A'), row('B')]);
    await settle();
    expect(targets(pending)).toEqual(['A.lnk']);
    expect(fake.calls()[0].args).toEqual({
      launchTarget: 'C:\\Apps\\A.lnk',
      launch_target: 'C:\\Apps\\A.lnk',
      revealPath: 'C:\\Apps\\A.lnk',
      reveal_path: 'C:\\Apps\\A.lnk',
      isFileSystem: true,
      is_file_system: true,
    });
    await act(async () => pending[0].resolve('data:image/png;base64,A'));
    expect(hook.result.current.cache.get('C:\\Apps\\A.lnk')).toBe('data:image/png;base64,A');
    expect(targets(pending)).toEqual(['A.lnk', 'B.lnk']);
  });

  it('skips an answer that is no data URL, and does not ask again for a failed icon until forgotten', async () => {
    const pending = deferredIcons();
    const hook = setup([row('A'), row('B'), row('C')]);
    await settle();
    await act(async () => pending[0].resolve('not an image'));
    await act(async () => pending[1].reject(new Error('no icon')));
    // A fresh pass after the failure: A (skipped, unmarked) again, then C.
    expect(targets(pending)).toEqual(['A.lnk', 'B.lnk', 'A.lnk']);
    await act(async () => pending[2].resolve('nope'));
    await act(async () => pending[3].resolve('data:c'));
    expect(targets(pending)).toEqual(['A.lnk', 'B.lnk', 'A.lnk', 'C.lnk', 'A.lnk']);
    await act(async () => pending[4].resolve('nope'));
    expect(pending).toHaveLength(5);
    act(() => hook.result.current.forget());
    await settle();
    expect(targets(pending).slice(5)).toEqual(['A.lnk']);
  });

  it('abandons a pass when the candidates change, dropping its reply, with never two requests out', async () => {
    const pending = deferredIcons();
    const hook = setup([row('A')]);
    await settle();
    hook.rerender({ candidates: [row('B'), row('A')] });
    await settle();
    expect(targets(pending)).toEqual(['A.lnk']);
    await act(async () => pending[0].resolve('data:a'));
    // The late answer of the abandoned pass is dropped; the new pass starts once it settled.
    expect(hook.result.current.cache.size).toBe(0);
    expect(targets(pending)).toEqual(['A.lnk', 'B.lnk']);
  });

  it('asks nothing for rows without an app id', async () => {
    const pending = deferredIcons();
    setup([row('A', { appId: '' })]);
    await settle();
    expect(pending).toEqual([]);
  });
});
