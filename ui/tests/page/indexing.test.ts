import { describe, expect, it } from 'vitest';
import { IDLE, NTFS_C, setUpHarness } from './harness';

const harness = setUpHarness();

const drive = (
  letter: string,
  isNtfs: boolean,
  canOpenVolume: boolean,
  filesystem = isNtfs ? 'NTFS' : 'FAT32',
) => ({
  ...NTFS_C,
  letter,
  path: `${letter}:\\`,
  filesystem,
  isNtfs,
  canOpenVolume,
});

const startArgs = (letter: string, folders = false, allDrives = false) => ({
  drive: letter,
  includeFolders: folders,
  include_folders: folders,
  includeAllDrives: allDrives,
  include_all_drives: allDrives,
});

describe('drive choice', () => {
  it.each([
    [
      'C when it can be opened',
      [drive('D', true, true), drive('C', true, true)],
      'D',
      startArgs('C'),
    ],
    [
      'the first that can be opened',
      [drive('C', true, false), drive('E', false, false), drive('D', true, true)],
      'C',
      startArgs('D'),
    ],
    [
      'the first NTFS drive',
      [drive('E', false, false), drive('F', true, false), drive('G', true, false)],
      'F',
      startArgs('F'),
    ],
    [
      'the first drive without NTFS',
      [drive('E', false, true), drive('F', false, false)],
      undefined,
      startArgs('E'),
    ],
  ])('chooses %s and starts indexing it once', async (_name, drives, firstOption, args) => {
    const { page, calls } = await harness.open({ replies: { list_drives: { value: drives } } });
    await expect.poll(() => calls('start_indexing')).toEqual([{ command: 'start_indexing', args }]);
    const options = await page.getByLabel('Drive').locator('option').allTextContents();
    expect(options).toEqual(
      drives.filter((d) => d.isNtfs).map((d) => `${d.letter}: (${d.filesystem})`),
    );
    if (firstOption) expect(options[0]).toBe(`${firstOption}: (NTFS)`);
  });

  it('starts with the stored scope: all drives with folders', async () => {
    const { page, calls } = await harness.open({
      storage: { kavosearch_include_folders: '1', kavosearch_include_all_drives: '1' },
    });
    await expect
      .poll(() => calls('start_indexing'))
      .toEqual([{ command: 'start_indexing', args: startArgs('C', true, true) }]);
    await expect(page.getByLabel('Drive').isDisabled()).resolves.toBe(true);
  });

  it.each([
    ['an empty list', { value: [] }, 'No available drives were found.'],
    [
      'a failed list',
      { error: 'Failed to enumerate drives' },
      'Failed to load drives: Failed to enumerate drives',
    ],
  ])('starts no indexing after %s and says why', async (_name, reply, words) => {
    const { page, calls } = await harness.open({ replies: { list_drives: reply } });
    await page.getByText(words).waitFor();
    // Reindex and the scope switches do nothing without a drive either.
    await page.getByRole('button', { name: 'Reindex' }).click();
    await page.getByRole('switch', { name: 'Scan all drives' }).click();
    expect(await calls('start_indexing')).toEqual([]);
  });
});

describe('start requests', () => {
  it.each([
    ['in order', [1, 2]],
    ['the last first', [2, 1]],
  ])(
    'two quick toggles with slow replies answered %s send two requests; only the last reply is taken',
    async (_name, order) => {
      // On the paused clock no poll replaces the status the replies set.
      const { page, calls, answer } = await harness.open({
        clock: true,
        replies: { start_indexing: { hold: true } },
      });
      await expect.poll(async () => (await calls('start_indexing')).length).toBe(1);
      await answer('start_indexing', 0, { value: { ...IDLE, ready: true, indexedCount: 5 } });
      const folders = page.getByLabel('Include folders');
      await folders.click();
      await folders.click();
      await expect.poll(async () => (await calls('start_indexing')).length).toBe(3);
      const replies = [
        {},
        { value: { ...IDLE, indexing: true, indexedCount: 1 } },
        { value: { ...IDLE, ready: true, indexedCount: 9 } },
      ];
      for (const index of order)
        await answer('start_indexing', index, replies[index] as { value: unknown });
      await page.getByText('Indexed 9 items').waitFor();
      await page.waitForTimeout(200);
      await expect(page.getByText('Indexed 9 items').count()).resolves.toBe(1);
      const sent = (await calls('start_indexing')).map((call) => call.args.includeFolders);
      expect(sent).toEqual([false, true, false]);
    },
  );

  it('Reindex sends one request even when nothing changed; a drive change and back sends two', async () => {
    const { page, calls } = await harness.open({
      replies: { list_drives: { value: [drive('C', true, true), drive('D', true, true)] } },
    });
    await expect.poll(async () => (await calls('start_indexing')).length).toBe(1);
    await page.getByRole('button', { name: 'Reindex' }).click();
    await expect.poll(async () => (await calls('start_indexing')).length).toBe(2);
    await page.getByLabel('Drive').selectOption('D');
    await expect.poll(async () => (await calls('start_indexing')).length).toBe(3);
    await page.getByLabel('Drive').selectOption('C');
    await expect
      .poll(async () => (await calls('start_indexing')).map((c) => c.args.drive))
      .toEqual(['C', 'C', 'D', 'C']);
  });

  it('a failed start is shown; a failed toggle is tried once more by the automatic rule, then left', async () => {
    // No polls run on the paused clock, so nothing replaces the failure.
    const { page, calls } = await harness.open({
      clock: true,
      replies: { start_indexing: { error: 'Access is denied.' } },
    });
    await page.getByText('Access is denied.').waitFor();
    const folders = page.getByLabel('Include folders');
    await folders.click();
    await expect.poll(async () => (await calls('start_indexing')).length).toBe(3);
    await folders.click();
    await expect.poll(async () => (await calls('start_indexing')).length).toBe(5);
    await page.waitForTimeout(200);
    const sent = (await calls('start_indexing')).map((call) => call.args.includeFolders);
    expect(sent).toEqual([false, true, true, false, false]);
  });
});

describe('status polling', () => {
  it('polls every 700 ms from start, the first after 700 ms, and shows each reply', async () => {
    const { page, calls } = await harness.open({
      clock: true,
      replies: {
        index_status: [
          { value: { ...IDLE, indexing: true, indexedCount: 10 } },
          { error: 'Engine unavailable' },
          { value: { ...IDLE, ready: true, indexedCount: 2048 } },
        ],
      },
    });
    await page.clock.runFor(699);
    expect(await calls('index_status')).toHaveLength(0);
    await page.clock.runFor(1);
    await page.getByText('Indexing 10 items...').waitFor();
    await page.clock.runFor(700);
    // A failed poll keeps the status and shows its text.
    await page.getByText('Engine unavailable').waitFor();
    await expect(page.getByText('Indexing 10 items...').count()).resolves.toBe(1);
    await page.clock.runFor(700);
    await page.getByText('Indexed 2,048 items').waitFor();
    await expect(page.getByText('Engine unavailable').count()).resolves.toBe(0);
    expect(await calls('index_status')).toHaveLength(3);
  });
});
