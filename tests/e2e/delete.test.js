// A permanent delete of a folder of 150,000 files in the real window (800 x 700 on a private X
// display without a tray): the delete runs off the window's thread, so while the folder is still
// on disk the dialog shows its busy label and the page answers a script call; afterwards the
// disk, the rows and the index follow. Quitting during such a delete ends the program cleanly.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, renameSync, rmSync, statSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { pollUntil, startApp } from './app.js';
import { startDisplay } from './x11.js';

const run = promisify(execFile);
const FILES = 150000;
// Made side by side in folders of their own: creating files in one folder does not run in
// parallel, and one process creating them all takes several times as long.
const SHARDS = 8;
// A script call of the page answers in milliseconds; a window whose thread is busy answers only
// once it is free again.
const ANSWER_DEADLINE_MS = 5000;

let x;
let app;
let drive;

before(async () => {
  x = await startDisplay({ tray: false });
  app = await startApp({ QT_QPA_PLATFORM: 'xcb', DISPLAY: x.display });
  drive = path.join(app.home.root, 'drive');
  await pollUntil('the index', async () => (await app.invoke('index_status')).value?.ready);
  // The folder is a row only in an index of folders too.
  await app.page.getByRole('checkbox', { name: 'Include folders' }).check();
  await pollUntil('the index of folders', async () => {
    const status = (await app.invoke('index_status')).value;
    return status?.ready && !status.indexing;
  });
});

after(async () => {
  await app?.stop();
  await x?.stop();
});

/**
 * A folder of FILES empty files made outside the indexed drive, then moved onto it whole with one
 * rename; answers its path on the drive and its shard folders. Removed again, wherever it is, by
 * `remove`.
 */
async function bigFolder(name) {
  const staging = path.join(app.home.root, 'staging', name);
  const target = path.join(drive, name);
  const remove = () => {
    rmSync(staging, { recursive: true, force: true });
    rmSync(target, { recursive: true, force: true });
  };
  try {
    const started = Date.now();
    const per = FILES / SHARDS;
    await Promise.all(
      Array.from({ length: SHARDS }, (_, shard) => {
        const folder = path.join(staging, `shard-${shard}`);
        mkdirSync(folder, { recursive: true });
        return run('sh', ['-c', `seq -f 'f%.0f' 1 ${per} | xargs touch`], { cwd: folder });
      }),
    );
    console.log(`# ${FILES} files made in ${Date.now() - started} ms`);
    renameSync(staging, target);
  } catch (error) {
    remove();
    throw error;
  }
  const shards = Array.from({ length: SHARDS }, (_, shard) => path.join(target, `shard-${shard}`));
  return { path: target, shards, remove };
}

const query = () => app.page.getByPlaceholder('Type to search across indexed items...');
const row = (name) =>
  app.page.locator('.result-row').filter({ has: app.page.locator('.result-name', { hasText: new RegExp(`^${name}$`) }) });

/** The folder's row in the Search view, its delete dialog open with the Recycle Bin unchecked. */
async function openDeleteDialog(name) {
  await query().fill(name);
  // The index sees the folder through its change journal.
  await row(name).waitFor({ timeout: 90000 });
  await row(name).click({ button: 'right' });
  await app.page.getByRole('menu').getByRole('menuitem', { name: 'Delete' }).click();
  const dialog = app.page.getByRole('dialog', { name: 'Delete folder?' });
  await dialog.waitFor();
  assert.equal(await dialog.getByLabel('Move to Recycle Bin').isChecked(), false);
  return dialog;
}

/** The folders' modification times: removing an entry changes its folder's. */
const stamps = (folders) => folders.map((folder) => statSync(folder, { throwIfNoEntry: false })?.mtimeMs);

/**
 * Waits until the delete is removing files (a shard folder's time changed, or one went) and
 * answers whether the folder was still on disk then.
 */
async function deleteUnderway(folder, before) {
  await pollUntil('the delete to start removing files', async () => {
    const now = stamps(folder.shards);
    return now.some((stamp, n) => stamp !== before[n]) || undefined;
  }, 60000);
  return existsSync(folder.path);
}

/** Runs `script` in the page after its next frame, or answers null past the deadline. */
async function answerWithin(script, deadlineMs) {
  let timer;
  const late = new Promise((resolve) => (timer = setTimeout(() => resolve(null), deadlineMs)));
  try {
    return await Promise.race([app.page.evaluate(script), late]);
  } finally {
    clearTimeout(timer);
  }
}

/** The confirm and cancel buttons of the open dialog, read after the page's next frame. */
const dialogButtons = () =>
  new Promise((resolve) =>
    requestAnimationFrame(() => {
      const buttons = [...document.querySelectorAll('[role="dialog"] .dialog-buttons button')];
      resolve(buttons.map((button) => ({ text: button.textContent, disabled: button.disabled })));
    }),
  );

/** An engine search through the page's channel: the names of its hits. */
async function indexed(text) {
  const answer = await app.invoke('search_files', { query: text, extension: '', limit: 50 });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value.map((hit) => hit.name);
}

test('a permanent delete of 150,000 files leaves the window answering, then the disk, the rows and the index follow', async () => {
  const name = 'kavo-big-delete';
  const folder = await bigFolder(name);
  try {
    const dialog = await openDeleteDialog(name);
    // Every label the confirm button shows, recorded by the page as it changes.
    await app.page.evaluate(() => {
      const button = document.querySelector('[role="dialog"] .button-danger');
      window.__deleteLabels = [button.textContent];
      new MutationObserver(() => window.__deleteLabels.push(button.textContent)).observe(button, {
        childList: true,
        characterData: true,
        subtree: true,
      });
    });
    const before = stamps(folder.shards);
    await dialog.getByRole('button', { name: 'Delete', exact: true }).click({ timeout: 60000 });
    // A window held by the delete answers the click itself only once the folder is gone.
    assert.equal(await deleteUnderway(folder, before), true, 'the folder was gone when the click returned: the delete held the window');
    // The delete is removing files now: the page answers, and the folder is still there after.
    const started = Date.now();
    const buttons = await answerWithin(dialogButtons, ANSWER_DEADLINE_MS);
    const stillThere = existsSync(folder.path);
    assert.notEqual(buttons, null, `the page did not answer within ${ANSWER_DEADLINE_MS} ms while the folder was deleted`);
    console.log(`# the page answered in ${Date.now() - started} ms during the delete`);
    assert.equal(stillThere, true, 'the page answered only once the folder was gone: the delete held the window');
    assert.deepEqual(buttons, [
      { text: 'Cancel', disabled: true },
      { text: 'Deleting...', disabled: true },
    ]);
    // A second confirm is refused while the first runs.
    await dialog.getByRole('button', { name: 'Deleting...' }).click({ force: true, timeout: ANSWER_DEADLINE_MS });

    await dialog.waitFor({ state: 'detached', timeout: 120000 });
    assert.equal(existsSync(folder.path), false);
    assert.equal(await row(name).count(), 0);
    assert.ok((await app.page.evaluate(() => window.__deleteLabels)).includes('Deleting...'));
    assert.equal((await indexed(name)).includes(name), false);
    const deletes = (await app.pageCalls()).filter((call) => call.command === 'delete_path');
    assert.equal(deletes.length, 1, JSON.stringify(deletes));
    assert.equal(deletes[0].args.path, `C:\\${name}`);
    assert.equal(deletes[0].args.recycleBin, false);
    assert.deepEqual(deletes[0].answer, { ok: true, value: true });
    assert.deepEqual(app.pageErrors, []);
  } finally {
    folder.remove();
  }
});

// Without a tray, closing the window quits: the program waits for the delete it runs, whose
// answer finds the page gone, and ends with code 0.
test('quitting during a long delete ends the program cleanly, the folder deleted', async () => {
  const name = 'kavo-quit-delete';
  const folder = await bigFolder(name);
  try {
    const dialog = await openDeleteDialog(name);
    const before = stamps(folder.shards);
    await dialog.getByRole('button', { name: 'Delete', exact: true }).click({ timeout: 60000 });
    const underway = await deleteUnderway(folder, before);
    const ids = (await x.xdotool('search', '--onlyvisible', '--name', '^KavoSearch$')).trim().split('\n');
    await x.xdotool('windowactivate', '--sync', ids[ids.length - 1]);
    await x.xdotool('key', '--clearmodifiers', 'alt+F4');
    let timer;
    const ended = await Promise.race([
      app.child.exited,
      new Promise((resolve) => (timer = setTimeout(() => resolve('still running'), 120000))),
    ]);
    clearTimeout(timer);
    console.log(`# the window was closed ${underway ? 'during' : 'after'} the delete`);
    assert.deepEqual(ended, { code: 0, signal: null }, app.child.output);
    assert.equal(existsSync(folder.path), false);
  } finally {
    folder.remove();
  }
});
