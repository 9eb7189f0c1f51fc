// The Duplicates view in the real program: a scan of a fixture drive and a delete from a group.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pollUntil, startApp } from './app.js';

const MiB = 1024 * 1024;

let app;
let errors = [];
let planted;
before(async () => {
  app = await startApp();
  app.page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  app.page.on('pageerror', (error) => errors.push(String(error)));
  const drive = path.join(app.home.root, 'drive');
  // The planted group: three copies of 2 MiB. Around it, files of the same size that differ
  // only at their end, so the scan reads them whole, and smaller files it skips.
  const content = randomBytes(2 * MiB);
  planted = ['twin-a.bin', path.join('nested', 'twin-b.bin'), path.join('nested', 'deeper', 'twin-c.bin')];
  mkdirSync(path.join(drive, 'nested', 'deeper'), { recursive: true });
  for (const name of planted) writeFileSync(path.join(drive, name), content);
  for (let i = 0; i < 24; i += 1) {
    const near = Buffer.from(content);
    near.writeUInt32LE(i + 1, near.length - 4);
    writeFileSync(path.join(drive, `near-${i}.bin`), near);
    writeFileSync(path.join(drive, `small-${i}.txt`), `small ${i}`);
  }
  await app.page.getByRole('button', { name: 'Reindex' }).click();
  await pollUntil('the fixture in the index', async () => {
    const status = await app.invoke('index_status');
    return status.value.ready && status.value.indexedCount >= planted.length + 48;
  });
});
after(async () => {
  await app?.stop();
});

test('a scan finds the planted group, with the progress moving to its end', async () => {
  const { page } = app;
  await page.getByRole('button', { name: 'Duplicates', exact: true }).click();
  await page.getByRole('spinbutton', { name: 'Minimum duplicate file size in megabytes' }).fill('1');
  // Every percentage the progress box shows while the scan runs.
  await page.evaluate(() => {
    window.__percents = [];
    new MutationObserver(() => {
      const shown = document.querySelector('.dup-progress-percent')?.textContent;
      if (shown && window.__percents.at(-1) !== shown) window.__percents.push(shown);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  await page.getByRole('button', { name: 'Find duplicates' }).click();
  await page.getByText('Last duplicate scan').waitFor({ timeout: 60000 });

  const percents = await page.evaluate(() => window.__percents);
  assert.equal(percents[0], '0.0%', percents.join(' '));
  assert.equal(percents.at(-1), '100.0%', percents.join(' '));
  await page.getByText('1 groups found').waitFor();
  await page.getByText('3 matching files').waitFor();
  for (const name of planted) {
    await page.getByTitle(path.basename(name), { exact: true }).waitFor();
  }
  assert.deepEqual(errors, []);
});

test('deleting a member removes it on disk and from the group', async () => {
  const { page } = app;
  const victim = path.join(app.home.root, 'drive', planted[1]);
  const row = page.getByRole('button', { name: /twin-b\.bin/ });
  await row.getByRole('button', { name: 'Delete duplicate', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Delete duplicate?' });
  await dialog.getByRole('button', { name: 'Delete', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });

  assert.equal(existsSync(victim), false);
  await page.getByText('2 matching files').waitFor();
  assert.equal(await page.getByTitle('twin-b.bin', { exact: true }).count(), 0);
  await page.getByTitle('twin-a.bin', { exact: true }).waitFor();
  assert.deepEqual(errors, []);
});
