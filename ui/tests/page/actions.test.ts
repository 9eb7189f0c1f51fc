import { describe, expect, it } from 'vitest';
import {
  READY,
  coveredPoints,
  setUpHarness,
  type OpenPage,
  type PageOptions,
  type Replies,
} from './harness';

const harness = setUpHarness();

const hit = (name: string, path: string, extension: string, isDirectory = false) => ({
  name,
  path,
  extension,
  size: 2048,
  createdUnix: 1_700_000_000,
  modifiedUnix: 1_700_000_100,
  isDirectory,
});
const REPORT = hit('report.TXT', 'C:\\docs\\report.TXT', 'txt');
const FOLDER = hit('reports', 'C:\\docs\\reports', '', true);
const NOTES = hit('report-notes.md', 'C:\\docs\\report-notes.md', 'md');
const APP = {
  id: 'editor',
  name: 'Report Editor',
  launchTarget: 'C:\\Apps\\report.lnk',
  isFileSystem: true,
  revealPath: 'C:\\Apps\\report.exe',
  displayPath: 'C:\\Apps\\report.exe',
  size: 100,
  createdUnix: 1,
  modifiedUnix: 1,
};

async function openWithResults(
  options: PageOptions = {},
  results = [REPORT, FOLDER, NOTES],
): Promise<OpenPage> {
  const open = await harness.open({
    ...options,
    replies: {
      index_status: { value: READY },
      search_files: { value: results },
      cancel_search: { value: true },
      ...options.replies,
    },
  });
  await open.page.getByPlaceholder('Type to search across indexed items...').fill('report');
  if (options.clock) await open.page.clock.runFor(200);
  await open.page.locator('.result-row').first().waitFor();
  return open;
}

const rowNamed = (open: OpenPage, name: string) =>
  open.page.locator('.result-row').filter({
    has: open.page.locator('.result-name', {
      hasText: new RegExp(`^${name.replace('.', '\\.')}$`),
    }),
  });

/** A right-click on the row at (x, y) of the window. */
const rightClick = (open: OpenPage, name: string, x: number, y: number) =>
  rowNamed(open, name).evaluate(
    (row, [clientX, clientY]) =>
      row.dispatchEvent(
        new MouseEvent('contextmenu', {
          bubbles: true,
          cancelable: true,
          button: 2,
          clientX,
          clientY,
        }),
      ),
    [x, y],
  );

async function menuOn(open: OpenPage, name: string, x = 200, y = 200, timeout?: number) {
  await rightClick(open, name, x, y);
  const menu = open.page.getByRole('menu');
  await menu.getByRole('menuitem').first().waitFor({ timeout });
  return menu;
}

describe('context menu', () => {
  it('keeps its box inside an 800 by 600 window near the bottom-right corner', async () => {
    const open = await openWithResults({ viewport: { width: 800, height: 600 } });
    const menu = await menuOn(open, 'report.TXT', 790, 590);
    expect(await menu.evaluate((box) => [box.style.left, box.style.top])).toEqual([
      '528px',
      '268px',
    ]);
  });

  it.each([
    [
      'a file',
      'report.TXT',
      [
        'Open file',
        'Open containing folder',
        'Open path in console',
        'Rename',
        'Copy path',
        'Copy filename',
        'Copy filename + extension',
        'Delete',
      ],
    ],
    [
      'a folder',
      'reports',
      ['Open folder', 'Open path in console', 'Rename', 'Copy path', 'Copy folder name', 'Delete'],
    ],
    ['an app', 'Report Editor', ['Open app', 'Open app location', 'Copy path']],
  ])('offers %s its items', async (_kind, name, items) => {
    const open = await openWithResults({
      storage: { kavosearch_include_installed_apps: '1' },
      replies: {
        list_installed_apps: { value: [APP] },
        load_installed_app_icon_data_url: { error: 'no icon' },
      },
    });
    await rowNamed(open, 'Report Editor').waitFor();
    // A search that lands meanwhile (the index count moving) closes the menu: open it again,
    // each try waiting briefly for a menu that may have closed already.
    await expect
      .poll(
        async () =>
          (await menuOn(open, name, 200, 200, 2000)).getByRole('menuitem').allTextContents(),
        { timeout: 20000 },
      )
      .toEqual(items);
  });

  it('opens nothing while text is selected, and closes on Escape', async () => {
    const open = await openWithResults();
    const query = open.page.getByPlaceholder('Type to search across indexed items...');
    await query.selectText();
    await rightClick(open, 'report.TXT', 100, 100);
    expect(await open.page.getByRole('menu').count()).toBe(0);
    await open.page.evaluate(() => window.getSelection()?.removeAllRanges());
    await query.evaluate((input: HTMLInputElement) => input.setSelectionRange(0, 0));
    await menuOn(open, 'report.TXT');
    await open.page.keyboard.press('Escape');
    await expect.poll(() => open.page.getByRole('menu').count()).toBe(0);
  });
});

describe('rename', () => {
  it('renames report.TXT to notes.Md: new name, extension, key, and still selected', async () => {
    const open = await openWithResults({
      replies: { rename_path: { value: 'C:\\docs\\notes.Md' } },
    });
    await open.emit('kavo-search://window-mode', { mode: 'quick' });
    await rowNamed(open, 'report.TXT').click();
    const menu = await menuOn(open, 'report.TXT');
    await menu.getByRole('menuitem', { name: 'Rename' }).click();
    const dialog = open.page.getByRole('dialog', { name: 'Rename file' });
    const field = dialog.getByLabel('New name');
    await expect
      .poll(() =>
        field.evaluate((input: HTMLInputElement) => [input.selectionStart, input.selectionEnd]),
      )
      .toEqual([0, 10]);
    await field.fill('notes.Md');
    await field.press('Enter');
    await dialog.waitFor({ state: 'detached' });
    const renamed = rowNamed(open, 'notes.Md');
    expect(await renamed.getAttribute('data-result-key')).toBe('C:\\docs\\notes.Md:1700000100');
    expect(await renamed.locator('.chip-kind').textContent()).toBe('.md');
    expect(await renamed.getAttribute('class')).toContain('is-selected');
    expect((await open.calls('rename_path')).map(({ args }) => args)).toEqual([
      { path: 'C:\\docs\\report.TXT', newName: 'notes.Md', new_name: 'notes.Md' },
    ]);
  });

  it('refuses a name of blanks without sending anything, and shows the failure text of a refused rename', async () => {
    const open = await openWithResults({
      replies: { rename_path: { error: 'An item with that name already exists.' } },
    });
    await (await menuOn(open, 'report.TXT')).getByRole('menuitem', { name: 'Rename' }).click();
    const dialog = open.page.getByRole('dialog', { name: 'Rename file' });
    await dialog.getByLabel('New name').fill('   ');
    await dialog.getByRole('button', { name: 'Rename' }).click();
    const alert = dialog.getByRole('alert');
    await alert.getByText('Rename failed: name cannot be empty.').waitFor();
    expect(await open.calls('rename_path')).toEqual([]);
    await dialog.getByLabel('New name').fill('report-notes.md');
    // An edit clears the failure of the name before it.
    expect(await alert.count()).toBe(0);
    await dialog.getByLabel('New name').press('Enter');
    await alert
      .getByText('Failed to rename item: An item with that name already exists.')
      .waitFor();
    // The Search view's action line says the same under the backdrop.
    expect(await open.page.locator('.message-error').textContent()).toBe(
      'Failed to rename item: An item with that name already exists.',
    );
    expect(await dialog.isVisible()).toBe(true);
  });

  it('takes one confirm while busy', async () => {
    const open = await openWithResults({ replies: { rename_path: { hold: true } } });
    await (await menuOn(open, 'report.TXT')).getByRole('menuitem', { name: 'Rename' }).click();
    const field = open.page.getByLabel('New name');
    await field.fill('a.txt');
    await field.press('Enter');
    await open.page.getByRole('button', { name: 'Renaming...' }).waitFor();
    await field.evaluate((input) =>
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })),
    );
    expect(await open.calls('rename_path')).toHaveLength(1);
  });
});

describe('delete', () => {
  it('sends recycleBin as the box says, and shows the box unchecked on every opening', async () => {
    const open = await openWithResults({ replies: { delete_path: { value: true } } });
    await (await menuOn(open, 'report.TXT')).getByRole('menuitem', { name: 'Delete' }).click();
    let dialog = open.page.getByRole('dialog', { name: 'Delete file?' });
    await dialog.getByLabel('Move to Recycle Bin').check();
    await dialog.getByRole('button', { name: 'Recycle' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(await rowNamed(open, 'report.TXT').count()).toBe(0);

    await (await menuOn(open, 'reports')).getByRole('menuitem', { name: 'Delete' }).click();
    dialog = open.page.getByRole('dialog', { name: 'Delete folder?' });
    expect(await dialog.getByLabel('Move to Recycle Bin').isChecked()).toBe(false);
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(
      (await open.calls('delete_path')).map(({ args }) => [
        args.path,
        args.recycleBin,
        args.recycle_bin,
      ]),
    ).toEqual([
      ['C:\\docs\\report.TXT', true, true],
      ['C:\\docs\\reports', false, false],
    ]);
  });

  it('keeps the dialog with the failure beside it', async () => {
    const open = await openWithResults({
      replies: { delete_path: { error: 'Access is denied.' } },
    });
    await (await menuOn(open, 'report.TXT')).getByRole('menuitem', { name: 'Delete' }).click();
    const dialog = open.page.getByRole('dialog', { name: 'Delete file?' });
    await dialog.getByRole('button', { name: 'Delete' }).click();
    await dialog.getByRole('alert').getByText('Failed to delete item: Access is denied.').waitFor();
    expect(await open.page.locator('.message-error').textContent()).toBe(
      'Failed to delete item: Access is denied.',
    );
    expect(await rowNamed(open, 'report.TXT').count()).toBe(1);
    // Closed and opened again, the dialog starts without the old failure.
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await (await menuOn(open, 'report.TXT')).getByRole('menuitem', { name: 'Delete' }).click();
    await dialog.waitFor();
    expect(await dialog.getByRole('alert').count()).toBe(0);
  });
});

describe('closing a dialog unfinished', () => {
  const FAILED_DELETE = { delete_path: { error: 'Access is denied.' } };
  const FAILED_RENAME = { rename_path: { error: 'An item with that name already exists.' } };
  // Each dialog, with the focus where it is left: in the name field, on Cancel, or nowhere once
  // a failed attempt disabled the button that had it.
  it.each([
    ['Rename', 'Rename file', {}, false],
    ['Delete', 'Delete file?', {}, false],
    ['Rename', 'Rename file', FAILED_RENAME, true],
    ['Delete', 'Delete file?', FAILED_DELETE, true],
  ] as const)(
    '%s ("%s") closes on Escape, after a failed attempt: %s',
    async (action, name, replies, attempt) => {
      const open = await openWithResults({ replies });
      await (await menuOn(open, 'report.TXT')).getByRole('menuitem', { name: action }).click();
      const dialog = open.page.getByRole('dialog', { name });
      await dialog.waitFor();
      if (attempt) {
        await dialog.getByRole('button', { name: action, exact: true }).click();
        await dialog.getByRole('alert').waitFor();
      }
      await open.page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      expect(await open.page.locator('.message-error').count()).toBe(0);
    },
  );

  it.each([
    ['Rename', FAILED_RENAME, 'Failed to rename item: An item with that name already exists.'],
    ['Delete', FAILED_DELETE, 'Failed to delete item: Access is denied.'],
  ])("%s: Cancel takes the failure off the view's line", async (action, replies, text) => {
    const open = await openWithResults({ replies });
    await (await menuOn(open, 'report.TXT')).getByRole('menuitem', { name: action }).click();
    const dialog = open.page.getByRole('dialog');
    await dialog.getByRole('button', { name: action, exact: true }).click();
    await open.page.locator('.message-error', { hasText: text }).waitFor();
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(await open.page.locator('.message-error').count()).toBe(0);
  });
});

describe('a failure under an open dialog', () => {
  const FAILURES: {
    action: string;
    dialog: string;
    replies: Replies;
    confirm(open: OpenPage): Promise<void>;
    text: string;
  }[] = [
    {
      action: 'Rename',
      dialog: 'Rename file',
      replies: { rename_path: { error: 'An item with that name already exists.' } },
      confirm: async (open: OpenPage) => {
        const field = open.page.getByLabel('New name');
        await field.fill('report-notes.md');
        await field.press('Enter');
      },
      text: 'Failed to rename item: An item with that name already exists.',
    },
    {
      action: 'Delete',
      dialog: 'Delete file?',
      replies: { delete_path: { error: 'Access is denied.' } },
      confirm: (open: OpenPage) =>
        open.page
          .getByRole('dialog', { name: 'Delete file?' })
          .getByRole('button', { name: 'Delete' })
          .click(),
      text: 'Failed to delete item: Access is denied.',
    },
  ];
  const SIZES = [
    [600, 400],
    [800, 700],
    [1140, 730],
  ];
  const CASES = FAILURES.flatMap((failure) => SIZES.map((size) => ({ ...failure, size })));

  it.each(CASES)(
    '$action at $size.0 x $size.1: the reason is in the window, over everything, in the dialog',
    async ({ action, dialog, replies, confirm, text, size: [width, height] }) => {
      const open = await openWithResults({ viewport: { width, height }, replies });
      await (await menuOn(open, 'report.TXT')).getByRole('menuitem', { name: action }).click();
      await confirm(open);
      const alert = open.page.getByRole('dialog', { name: dialog }).getByRole('alert');
      await alert.getByText(text, { exact: true }).waitFor();
      expect(await coveredPoints(alert)).toEqual([]);
    },
  );
});

describe('drag-out', () => {
  it('starts the native drag for a file only', async () => {
    const open = await openWithResults({ replies: { start_native_file_drag: { value: null } } });
    await rowNamed(open, 'reports').dispatchEvent('dragstart');
    expect(await open.calls('start_native_file_drag')).toEqual([]);
    await rowNamed(open, 'report.TXT').dispatchEvent('dragstart');
    await expect
      .poll(async () => (await open.calls('start_native_file_drag')).map(({ args }) => args))
      .toEqual([{ path: 'C:\\docs\\report.TXT' }]);
  });
});

describe('copy', () => {
  it('shows the info line for 1800 ms', async () => {
    const open = await openWithResults({ clock: true });
    await (
      await menuOn(open, 'report.TXT')
    )
      .getByRole('menuitem', { name: 'Copy filename', exact: true })
      .click();
    const info = open.page.getByText('filename copied.');
    await info.waitFor();
    await open.page.clock.runFor(1799);
    expect(await info.count()).toBe(1);
    await open.page.clock.runFor(1);
    await info.waitFor({ state: 'detached' });
  });
});
