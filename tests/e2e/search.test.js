// The Search view in the real program, over a fixture drive: names, contents and hostile names.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pollUntil, startApp } from './app.js';

const NAMED = ['alpha', 'beta', 'gamma', 'delta', 'epsilon'].map((word) => `kavo-fixture-${word}.txt`);
const WITH_NEEDLE = ['notes-1.txt', path.join('deep', 'notes-2.md'), path.join('deep', 'er', 'notes-3.log')];
const HOSTILE = '<img src=x onerror=alert(1)>.txt';
// A Latin match inside Hebrew, and an Arabic match just before the extension.
const RIGHT_TO_LEFT = [
  ['דוח התקציב zqbidimarker השנתי של המחלקה.txt', 'zqbidimarker'],
  ['تقرير الميزانية الختامي.txt', 'الختامي'],
];
const PLANTED = NAMED.length + WITH_NEEDLE.length + 20 + 1 + RIGHT_TO_LEFT.length;

let app;
const dialogs = [];
before(async () => {
  app = await startApp({}, {
    prepare(home) {
      const drive = path.join(home.root, 'drive');
      mkdirSync(path.join(drive, 'deep', 'er'), { recursive: true });
      for (const name of NAMED) writeFileSync(path.join(drive, name), 'plain words\n');
      for (const name of WITH_NEEDLE) writeFileSync(path.join(drive, name), 'a needle in the haystack\n');
      for (let i = 0; i < 20; i += 1) writeFileSync(path.join(drive, `hay-${i}.txt`), 'only hay here\n');
      writeFileSync(path.join(drive, HOSTILE), 'x');
      for (const [name] of RIGHT_TO_LEFT) writeFileSync(path.join(drive, name), 'x');
    },
  });
  app.page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    void dialog.dismiss();
  });
  await pollUntil('the fixture in the index', async () => {
    const status = await app.invoke('index_status');
    return status.value.ready && status.value.indexedCount >= PLANTED;
  });
});
after(async () => {
  await app?.stop();
});

const rowNames = () => app.page.locator('.result-row .result-name').allTextContents();

async function search(text) {
  const box = app.page.getByPlaceholder('Type to search across indexed items...');
  await box.fill(text);
  return box;
}

test('typing a name shows its files, as many as were planted', async () => {
  await search('kavo-fixture');
  await app.page.getByText(`${NAMED.length} shown (limit 200)`).waitFor({ timeout: 30000 });
  assert.deepEqual((await rowNames()).sort(), [...NAMED].sort());
  // The match is marked inside the names.
  assert.equal(await app.page.locator('.result-row .result-name mark').first().textContent(), 'kavo-fixture');
  assert.deepEqual(app.pageErrors, []);
});

test('a content operator shows the files that hold the text, with the warning', async () => {
  await search('content:needle');
  await app.page.getByText('Content search reads matching files from disk.', { exact: false }).waitFor();
  await app.page.getByText(`${WITH_NEEDLE.length} shown (limit 200)`).waitFor({ timeout: 30000 });
  assert.deepEqual((await rowNames()).sort(), WITH_NEEDLE.map((name) => path.basename(name)).sort());
  assert.deepEqual(app.pageErrors, []);
});

test('a file name made of markup stays text', async () => {
  await search('onerror');
  await app.page.getByText('1 shown (limit 200)').waitFor({ timeout: 30000 });
  assert.deepEqual(await rowNames(), [HOSTILE]);
  assert.equal(await app.page.locator('.result-row img').count(), 0);
  assert.deepEqual(dialogs, []);
  assert.deepEqual(app.pageErrors, []);
});

test('a match in a right-to-left name is painted where its letters stand unmarked', async () => {
  for (const [name, query] of RIGHT_TO_LEFT) {
    await search(query);
    const text = app.page.locator('.result-row .result-name').filter({ hasText: name });
    await text.locator('mark').waitFor({ timeout: 30000 });
    // The mark's first and last letters, and the same letters in a copy of the name drawn unmarked.
    const places = await text.evaluate((element) => {
      const mark = element.querySelector('mark');
      const start = element.textContent.indexOf(mark.textContent);
      const plain = element.cloneNode(false);
      plain.textContent = element.textContent;
      element.after(plain);
      const letter = (node, at) => {
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + 1);
        return Math.round(range.getBoundingClientRect().left - element.getBoundingClientRect().left);
      };
      const last = mark.textContent.length - 1;
      const marked = [letter(mark.firstChild, 0), letter(mark.firstChild, last)];
      const unmarked = [letter(plain.firstChild, start), letter(plain.firstChild, start + last)];
      plain.remove();
      return { marked, unmarked };
    });
    assert.deepEqual(places.marked, places.unmarked, name);
  }
  assert.deepEqual(app.pageErrors, []);
});

test('the extension filter reads a folder word as the engine does', async () => {
  await app.page.getByRole('checkbox', { name: 'Include folders' }).check();
  await pollUntil('the folders in the index', async () => {
    const status = await app.invoke('index_status');
    return status.value.ready && !status.value.indexing && status.value.indexedCount >= PLANTED + 2;
  });
  await search('deep');
  const extension = app.page.getByPlaceholder('.mp4 or folder');
  await extension.fill('dir');
  await pollUntil('folders only', async () => ((await rowNames()).sort().join() === 'deep,er' ? true : undefined));
  await extension.fill('..md');
  await pollUntil('markdown only', async () => ((await rowNames()).join() === 'notes-2.md' ? true : undefined));
  await app.page.getByRole('button', { name: 'Clear extension filter' }).click();
  assert.deepEqual(app.pageErrors, []);
});
