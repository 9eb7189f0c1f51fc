import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { foreignLines, launch, pollUntil, startApp } from './app.js';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

test('the page shows the product and the index status it asked for', async () => {
  await app.page.getByRole('heading', { name: 'KavoSearch' }).waitFor({ timeout: 60000 });
  assert.equal(await app.page.title(), 'KavoSearch');
  // The line comes from the page's own index_status calls.
  const line = app.page.getByRole('region', { name: 'Index status' });
  await line.getByText(/^(Indexing \d+ items\.\.\.|Indexed \d+ items|Indexer idle)$/).waitFor({ timeout: 60000 });
});

test('a start writes only the program\'s own lines to standard error', async () => {
  await app.page.getByRole('heading', { name: 'KavoSearch' }).waitFor({ timeout: 60000 });
  assert.deepEqual(foreignLines(app.child.output), [], app.child.output);
});

test('index_status and list_drives answer through the page channel', async () => {
  const status = await app.invoke('index_status');
  assert.equal(status.ok, true, JSON.stringify(status));
  assert.deepEqual(Object.keys(status.value), ['indexing', 'ready', 'indexedCount', 'lastError']);
  assert.equal(typeof status.value.indexing, 'boolean');
  assert.equal(typeof status.value.indexedCount, 'number');

  const drives = await app.invoke('list_drives');
  assert.equal(drives.ok, true, JSON.stringify(drives));
  assert.equal(drives.value.length, 1, JSON.stringify(drives.value));
  assert.deepEqual(Object.keys(drives.value[0]), [
    'letter', 'path', 'filesystem', 'driveType', 'isNtfs', 'canOpenVolume',
  ]);
  assert.match(drives.value[0].letter, /^C/);
});

test('the bridge refuses what is not allow-listed and answers the framework version', async () => {
  const refused = await app.invoke('window:set_size', { width: 1, height: 1 });
  assert.deepEqual(refused, { ok: false, value: 'Command window:set_size not allowed' });
  assert.deepEqual(await app.invoke('app:version'), { ok: true, value: '0.1.13' });
});

test('the asset scheme serves files within the scope and refuses others', async () => {
  const picture = path.join(app.home.root, 'drive', 'dot.png');
  // A 1 x 1 PNG.
  writeFileSync(picture, Buffer.from(
    'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
    'base64'));
  const loads = (file) =>
    app.page.evaluate(
      (file) =>
        new Promise((resolve) => {
          const image = new Image();
          image.onload = () => resolve(true);
          image.onerror = () => resolve(false);
          image.src = `asset://localhost/${encodeURIComponent(file)}`;
        }),
      file,
    );
  assert.equal(await loads(picture), true);
  // The page holds engine paths: drive C is the folder "drive".
  assert.equal(await loads('C:\\dot.png'), true);
  assert.equal(await loads('C:\\missing.png'), false);
  assert.equal(await loads(path.join(app.home.root, 'drive', 'missing.png')), false);
  assert.equal(await loads('/proc/self/environ'), false);
});

test('the page may render PDFs in frames and write to the clipboard', async () => {
  assert.equal(await app.page.evaluate(() => navigator.pdfViewerEnabled), true);
  assert.equal(await app.page.evaluate(() => document.execCommand('copy')), true);
});

test('the main frame stays on the app: navigation elsewhere is refused', async () => {
  // A refused navigation aborts; the page is the same document afterwards, probe and all.
  await assert.rejects(app.page.goto('https://example.org/', { timeout: 30000 }));
  assert.equal(app.page.url(), 'kavo://app/index.html');
  assert.equal(await app.page.evaluate(() => window.__kavoProbe !== undefined), true);
});

test('a second launch hands over: it ends, and the running instance opens in full mode', async () => {
  const before = (await app.events()).length;
  const second = launch(app.env);
  const { code } = await Promise.race([
    second.exited,
    new Promise((_, reject) => setTimeout(() => reject(new Error('second launch kept running')), 30000)),
  ]);
  assert.equal(code, 0, second.output);
  const focused = await pollUntil('the window-mode event', async () =>
    (await app.events()).slice(before).find((e) => e.name === 'kavo-search://window-mode'),
  ).catch((error) => {
    throw new Error(`${error.message}; the running instance said:\n${app.child.output}`);
  });
  assert.deepEqual(focused.payload, { mode: 'full' });
  assert.equal(app.child.exitCode, null);
});
