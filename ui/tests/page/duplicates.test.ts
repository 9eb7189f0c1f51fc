import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { READY, coveredPoints, setUpHarness, type Replies } from './harness';

const harness = setUpHarness();

const MiB = 1_048_576;
const STATUS = {
  running: false,
  cancelRequested: false,
  scannedFiles: 0,
  totalFiles: 0,
  groupsFound: 0,
  progressPercent: 0,
};
const RUNNING = {
  ...STATUS,
  running: true,
  scannedFiles: 3,
  totalFiles: 12,
  groupsFound: 1,
  progressPercent: 25,
};
const DONE = { ...STATUS, scannedFiles: 12, totalFiles: 12, groupsFound: 1, progressPercent: 100 };

const file = (path: string, size = MiB) => ({
  name: path.slice(path.lastIndexOf('\\') + 1),
  path,
  size,
  createdUnix: 0,
  modifiedUnix: 0,
});
function group(groupId: string, fileCount: number, listed: number, size = MiB) {
  return {
    groupId,
    size,
    totalBytes: fileCount * size,
    fileCount,
    files: Array.from({ length: listed }, (_, i) => file(`C:\\${groupId}\\copy${i}.bin`, size)),
  };
}

async function openDuplicates(replies: Replies, clock = false) {
  const opened = await harness.open({
    clock,
    replies: {
      start_indexing: { value: READY },
      index_status: { value: READY },
      duplicate_scan_status: { value: DONE },
      ...replies,
    },
  });
  // A step that cannot happen fails with its own message, well within the test's time.
  opened.page.setDefaultTimeout(10000);
  await opened.page.getByRole('button', { name: 'Duplicates', exact: true }).click();
  const find = opened.page.getByRole('button', { name: 'Find duplicates' });
  await expect.poll(() => find.isEnabled()).toBe(true);
  return { ...opened, find };
}

const count = async (calls: (command: string) => Promise<unknown[]>, command: string) =>
  (await calls(command)).length;

describe('a scan', () => {
  it('polls the status every 220 ms while its reply is outstanding, and not after', async () => {
    const { page, calls, answer, find } = await openDuplicates(
      {
        find_duplicate_groups: { hold: true },
        duplicate_scan_status: [
          { value: RUNNING },
          { value: RUNNING },
          { value: RUNNING },
          { value: RUNNING },
          { value: DONE },
        ],
      },
      true,
    );
    await find.click();
    await page.getByRole('button', { name: 'Scanning...' }).waitFor();
    expect(await count(calls, 'duplicate_scan_status')).toBe(1);
    await page.clock.runFor(219);
    expect(await count(calls, 'duplicate_scan_status')).toBe(1);
    await page.clock.runFor(1);
    await expect.poll(() => count(calls, 'duplicate_scan_status')).toBe(2);
    await page.clock.runFor(440);
    await expect.poll(() => count(calls, 'duplicate_scan_status')).toBe(4);
    await page.getByText('3 / 12 files scanned').waitFor();
    await page.getByText('25.0%').waitFor();

    await answer('find_duplicate_groups', 0, { value: [group('g1', 2, 2)] });
    // One more status read after the reply, then quiet.
    await page.getByText('Last duplicate scan').waitFor();
    expect(await count(calls, 'duplicate_scan_status')).toBe(5);
    await page.clock.runFor(2000);
    expect(await count(calls, 'duplicate_scan_status')).toBe(5);
    await page.getByText('12 / 12 files scanned').waitFor();
    await page.getByText('2 matching files').waitFor();
    await expect.poll(() => find.isEnabled()).toBe(true);
  });

  it('reads 100.0% only once the scan has ended, with the bar at the percent from its first paint', async () => {
    // The fill's share of its track, beside the percent written above it.
    const shown = (page: Page) =>
      page.locator('.dup-progress').evaluate((box) => {
        const track = box.querySelector('.progress-track')!.getBoundingClientRect().width;
        const fill = box.querySelector('.progress-fill')!.getBoundingClientRect().width;
        const value = box.querySelector('[role="progressbar"]')!.getAttribute('aria-valuenow');
        return {
          text: box.querySelector('.dup-progress-percent')!.textContent,
          bar: fill / track,
          value,
        };
      });
    const { page, answer, find } = await openDuplicates(
      {
        find_duplicate_groups: { hold: true },
        duplicate_scan_status: [
          // Two decimals that one would round up, then a count the engine has just completed.
          { value: { ...RUNNING, scannedFiles: 9996, totalFiles: 10000, progressPercent: 99.96 } },
          { value: { ...RUNNING, scannedFiles: 12, progressPercent: 100 } },
          { value: DONE },
        ],
      },
      true,
    );
    await find.click();
    await page.getByText('9,996 / 10,000 files scanned').waitFor();
    const first = await shown(page);
    expect(first.text).toBe('99.9%');
    expect(first.bar).toBeCloseTo(0.999, 2);
    expect(first.value).toBe('99');
    await page.clock.runFor(220);
    await page.getByText('12 / 12 files scanned').waitFor();
    expect(await shown(page)).toEqual({
      text: '99.9%',
      bar: expect.closeTo(0.999, 2),
      value: '99',
    });

    await answer('find_duplicate_groups', 0, { value: [] });
    await page.getByText('Last duplicate scan').waitFor();
    expect(await shown(page)).toEqual({ text: '100.0%', bar: 1, value: '100' });
  });

  it('a cancelled scan never shows 100.0% above its notice', async () => {
    const { page, answer, find } = await openDuplicates(
      {
        find_duplicate_groups: { hold: true },
        duplicate_scan_status: [
          { value: RUNNING },
          { value: { ...RUNNING, cancelRequested: true, scannedFiles: 12, progressPercent: 100 } },
          { value: { ...STATUS, scannedFiles: 12, totalFiles: 13, progressPercent: 92.31 } },
        ],
        cancel_duplicate_scan: { value: true },
      },
      true,
    );
    await find.click();
    await page.getByRole('button', { name: 'Cancel scan' }).click();
    await page.getByText('Cancelling duplicate scan...').waitFor();
    await page.clock.runFor(220);
    await page.getByText('12 / 12 files scanned').waitFor();
    expect(await page.locator('.dup-progress-percent').textContent()).toBe('99.9%');

    await answer('find_duplicate_groups', 0, { error: 'Duplicate scan cancelled.' });
    await page.getByText('12 / 13 files scanned').waitFor();
    await page.getByText('Duplicate scan cancelled.').waitFor();
    expect(await page.locator('.dup-progress-percent').textContent()).toBe('92.3%');
  });

  it.each([
    ['an empty field', '', 50 * MiB],
    ['a fraction', '1.5', 1_572_864],
    ['zero, which the engine raises', '0', 0],
    ['the start value', '50', 50 * MiB],
  ])('sends %s as minSize %d with both limits', async (_name, text, minSize) => {
    const { page, calls, find } = await openDuplicates({ find_duplicate_groups: { value: [] } });
    await page
      .getByRole('spinbutton', { name: 'Minimum duplicate file size in megabytes' })
      .fill(text);
    await find.click();
    await expect
      .poll(() => calls('find_duplicate_groups'))
      .toEqual([
        {
          command: 'find_duplicate_groups',
          args: {
            minSize,
            min_size: minSize,
            maxGroups: 250,
            max_groups: 250,
            maxFilesPerGroup: 40,
            max_files_per_group: 40,
          },
        },
      ]);
  });

  it('Cancel reads "Cancelling...", then the notice shows for 2400 ms with no error line', async () => {
    const { page, calls, answer, find } = await openDuplicates(
      {
        index_status: { value: { ...READY, lastError: 'Duplicate scan cancelled.' } },
        find_duplicate_groups: { hold: true },
        duplicate_scan_status: { value: RUNNING },
        cancel_duplicate_scan: { value: true },
      },
      true,
    );
    await find.click();
    await page.getByRole('button', { name: 'Cancel scan' }).click();
    const cancelling = page.getByRole('button', { name: 'Cancelling...' });
    await cancelling.waitFor();
    expect(await cancelling.isDisabled()).toBe(true);
    await page.getByText('Cancelling duplicate scan...').waitFor();
    expect(await count(calls, 'cancel_duplicate_scan')).toBe(1);

    await answer('find_duplicate_groups', 0, { error: 'Duplicate scan cancelled.' });
    const notice = page.getByText('Duplicate scan cancelled.');
    await notice.waitFor();
    await page.clock.runFor(2399);
    expect(await notice.count()).toBe(1);
    await page.clock.runFor(1);
    await notice.waitFor({ state: 'detached' });
    expect(await page.locator('.dup-line-error, .index-error').count()).toBe(0);
    expect(await page.getByText('0 groups').count()).toBe(1);
  });

  it('a failed scan shows the failure text', async () => {
    const { page, find } = await openDuplicates({
      find_duplicate_groups: { error: 'Duplicate scan is already running.' },
    });
    await find.click();
    await page.getByText('Duplicate scan is already running.').waitFor();
  });
});

describe('the groups', () => {
  it('a group of 120 with 40 listed hides 80 and can reclaim 119 copies', async () => {
    const { page, find } = await openDuplicates({
      find_duplicate_groups: { value: [group('big', 120, 40)] },
    });
    await find.click();
    await page.getByText('80 files hidden for performance').waitFor();
    // The group's chip and the totals line.
    expect(await page.getByText('Reclaimable 119.0 MB', { exact: true }).count()).toBe(2);
    await page.getByText('120 files', { exact: true }).waitFor();
    // The list is windowed: far fewer rows are mounted than listed.
    expect(
      await page.getByRole('button', { name: 'Delete duplicate', exact: true }).count(),
    ).toBeLessThan(40);
  });

  it('deleting a member of a group of two removes the group, acting on the exact path', async () => {
    const pair = {
      ...group('pair', 2, 0),
      files: [file('C:\\dup\\report.pdf '), file('C:\\dup\\copy.pdf')],
    };
    const { page, calls, find } = await openDuplicates({
      find_duplicate_groups: { value: [pair, group('other', 3, 3)] },
      delete_path: { value: true },
    });
    await find.click();
    await page.getByText('5 files', { exact: true }).waitFor();
    const row = page.getByRole('button', { name: /report\.pdf/ });
    await row.getByRole('button', { name: 'Delete duplicate', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Delete duplicate?' });
    await dialog.getByText('C:\\dup\\report.pdf', { exact: true }).waitFor();
    await dialog.getByRole('button', { name: 'Delete', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(await calls('delete_path')).toEqual([
      {
        command: 'delete_path',
        args: { path: 'C:\\dup\\report.pdf ', recycleBin: false, recycle_bin: false },
      },
    ]);
    await page.getByText('1 groups', { exact: true }).waitFor();
    await page.getByText('3 files', { exact: true }).waitFor();
    expect(await page.getByText('copy.pdf').count()).toBe(0);
  });

  it('closes the dialog on Escape, without deleting', async () => {
    const { page, calls, find } = await openDuplicates({
      find_duplicate_groups: { value: [group('g', 2, 2)] },
    });
    await find.click();
    await page.getByRole('button', { name: 'Delete duplicate', exact: true }).first().click();
    const dialog = page.getByRole('dialog', { name: 'Delete duplicate?' });
    await dialog.waitFor();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await calls('delete_path')).toEqual([]);
  });

  it('a failed delete keeps the dialog and shows the failure', async () => {
    const { page, find } = await openDuplicates({
      find_duplicate_groups: { value: [group('g', 2, 2)] },
      delete_path: { error: 'Access is denied.' },
    });
    await find.click();
    await page.getByRole('button', { name: 'Delete duplicate', exact: true }).first().click();
    const dialog = page.getByRole('dialog', { name: 'Delete duplicate?' });
    await dialog.getByLabel('Move to Recycle Bin').check();
    await dialog.getByRole('button', { name: 'Recycle' }).click();
    const alert = dialog.getByRole('alert');
    await alert.getByText('Failed to delete item: Access is denied.').waitFor();
    expect(await page.locator('.dup-line-error').textContent()).toBe(
      'Failed to delete item: Access is denied.',
    );
    expect(await coveredPoints(alert)).toEqual([]);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(await page.locator('.dup-line-error').count()).toBe(0);
  });
});

describe('opening and revealing', () => {
  it.each([
    ['Open', 'open_file', 'Failed to open item: No application is associated with this file.'],
    [
      'Folder',
      'reveal_in_folder',
      'Failed to reveal item in folder: No application is associated with this file.',
    ],
  ])(
    "a failed %s says why in this view and on the Search view's line",
    async (button, command, text) => {
      const { page, find } = await openDuplicates({
        find_duplicate_groups: { value: [group('g', 2, 2)] },
        [command]: { error: 'No application is associated with this file.' },
      });
      await find.click();
      await page.getByRole('button', { name: button, exact: true }).first().click();
      const alert = page.getByRole('alert').getByText(text, { exact: true });
      await alert.waitFor();
      expect(await coveredPoints(alert)).toEqual([]);
      await page.getByRole('button', { name: 'Search', exact: true }).click();
      await page.locator('.message-error', { hasText: text }).waitFor();
    },
  );
});

describe('the windowed list of 250 groups of 40', () => {
  it('keeps the focused row, the same element, while it scrolls far away and back', async () => {
    const groups = Array.from({ length: 250 }, (_, i) => group(`g${i}`, 41, 40));
    const { page, calls, find } = await openDuplicates({
      find_duplicate_groups: { value: groups },
      open_file: { value: null },
    });
    await find.click();
    await page.getByText('10,250 files', { exact: true }).waitFor();
    const list = page.getByRole('list', { name: 'Duplicate groups' });
    const member = list.getByRole('button', { name: /C:\\g0\\copy2\.bin/ });
    await member.focus();
    await member.evaluate((element) => element.setAttribute('data-marked', ''));

    await list.evaluate((element) => (element.scrollTop = element.scrollHeight));
    await list.getByRole('button', { name: /C:\\g249\\copy39\.bin/ }).waitFor();
    // Of the first group only the focused row is still mounted, and it kept the focus.
    expect(await list.getByRole('button', { name: /C:\\g0\\/ }).count()).toBe(1);
    expect(await page.evaluate(() => document.activeElement?.hasAttribute('data-marked'))).toBe(
      true,
    );
    await page.keyboard.press('Enter');
    await expect
      .poll(() => calls('open_file'))
      .toEqual([{ command: 'open_file', args: { path: 'C:\\g0\\copy2.bin' } }]);

    await list.evaluate((element) => (element.scrollTop = 0));
    await list.getByRole('button', { name: /C:\\g0\\copy0\.bin/ }).waitFor();
    expect(await list.getByRole('button', { name: /C:\\g249\\/ }).count()).toBe(0);
    expect(await member.evaluate((element) => element.hasAttribute('data-marked'))).toBe(true);
    expect(await member.evaluate((element) => element === document.activeElement)).toBe(true);
  });
});

it('a scope change mid-scan cancels it, drops its reply and waits for it before a new scan', async () => {
  const { page, calls, answer, find } = await openDuplicates({
    find_duplicate_groups: [{ hold: true }, { value: [] }],
    duplicate_scan_status: { value: RUNNING },
    cancel_duplicate_scan: { value: true },
  });
  await find.click();
  await page.getByText('3 / 12 files scanned').waitFor();
  await page.getByLabel('Include folders').click();
  await expect.poll(() => count(calls, 'cancel_duplicate_scan')).toBe(1);
  await page.getByText('Run a duplicate scan to group files with identical content.').waitFor();
  expect(await page.getByText('3 / 12 files scanned').count()).toBe(0);
  expect(await find.isDisabled()).toBe(true);
  const polls = await count(calls, 'duplicate_scan_status');

  await answer('find_duplicate_groups', 0, { value: [group('old', 2, 2)] });
  await expect.poll(() => find.isEnabled()).toBe(true);
  expect(await page.getByText('2 matching files').count()).toBe(0);
  expect(await page.getByText('0 groups', { exact: true }).count()).toBe(1);
  expect(await count(calls, 'duplicate_scan_status')).toBe(polls);
  await find.click();
  await expect.poll(() => count(calls, 'find_duplicate_groups')).toBe(2);
});
