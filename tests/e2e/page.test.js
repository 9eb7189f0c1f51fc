// The page in the real program: it indexes the drive by itself, shows the count, syncs the
// window's theme, and logs no console error in the program's web engine.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pollUntil, startApp } from './app.js';

const FILES = ['notes.txt', 'docs/plan.md', 'docs/old/report.pdf', 'src/main.ts', 'src/util.ts'];

let app;
before(async () => {
  app = await startApp({}, {
    prepare(home) {
      for (const file of FILES) {
        const full = path.join(home.root, 'drive', file);
        mkdirSync(path.dirname(full), { recursive: true });
        writeFileSync(full, file);
      }
    },
  });
});
after(async () => {
  await app?.stop();
});

test('the page starts indexing the drive by itself and shows the indexed count', async () => {
  const line = app.page.getByRole('region', { name: 'Index status' });
  await line.getByText(`Indexed ${FILES.length} items`, { exact: true }).waitFor({ timeout: 60000 });
  const starts = (await app.pageCalls()).filter((call) => call.command === 'start_indexing');
  assert.equal(starts.length, 1, JSON.stringify(starts));
  assert.deepEqual(starts[0].args, {
    drive: 'C',
    includeFolders: false,
    include_folders: false,
    includeAllDrives: false,
    include_all_drives: false,
  });
  assert.equal(starts[0].answer?.ok, true, JSON.stringify(starts[0]));
});

test('a theme change reaches sync_window_theme_command, which takes it', async () => {
  await app.page.getByRole('button', { name: 'Themes' }).click();
  await app.page.getByRole('button', { name: 'Ember' }).click();
  const sync = await pollUntil('the theme sync', async () =>
    (await app.pageCalls()).find((call) => call.command === 'sync_window_theme_command' && call.args.titleBarColor === '#160f10' && call.answer),
  );
  assert.deepEqual(sync.answer, { ok: true, value: null });
  assert.equal(sync.args.themeMode, 'dark');
  assert.equal(sync.args.titleBarTextColor, '#fff1ea');
});

test('the page logged no console error', async () => {
  // Every view once, so that each has rendered in this engine.
  for (const tab of ['Duplicates', 'Settings', 'Syntax', 'About']) {
    await app.page.getByRole('button', { name: tab, exact: true }).click();
  }
  await app.page.getByText('v0.1.13', { exact: true }).waitFor();
  await app.page.getByRole('button', { name: 'Search', exact: true }).click();
  assert.deepEqual(app.pageErrors, []);
});
