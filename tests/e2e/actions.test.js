// Row actions and previews in the real window, on a drive of fixture files: media in the pane,
// Quick Look, rename and delete through the menu and the dialogs, copy to the clipboard, and
// the cost of stepping through video rows.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { pollUntil, startApp } from './app.js';
import { writePreviewFixtures } from './fixtures.js';
import { startDisplay } from './x11.js';

const run = promisify(execFile);
const STEP_VIDEOS = 20;

let x;
let app;
let drive;
const errors = [];

// The program on the shared display with the fixture files, its index built and the quick window
// open; `extraEnv` adds to its environment.
async function startWithFixtures(extraEnv = {}) {
  const started = await startApp({ QT_QPA_PLATFORM: 'xcb', DISPLAY: x.display, ...extraEnv }, { prepare: (home) => {
    const dir = path.join(home.root, 'drive');
    writePreviewFixtures(dir);
    for (let n = 0; n < STEP_VIDEOS; n += 1) {
      copyFileSync(path.join(dir, 'pane-clip.mp4'), path.join(dir, `step-${String(n).padStart(2, '0')}.mp4`));
    }
    writeFileSync(path.join(dir, 'rename-me.txt'), 'rename me\n');
    writeFileSync(path.join(dir, 'delete-me.txt'), 'delete me\n');
  } });
  try {
    started.page.on('console', (message) => {
      if (message.type() === 'error') errors.push(message.text());
    });
    started.page.on('pageerror', (error) => errors.push(String(error)));
    await pollUntil('the index', async () => {
      const status = await started.invoke('index_status');
      return status.ok && status.value.ready && status.value.indexedCount >= STEP_VIDEOS + 6;
    });
    assert.deepEqual(await started.invoke('open_quick_window_command'), { ok: true, value: null });
    await started.page.getByText('Quick Window').waitFor({ timeout: 30000 });
    return started;
  } catch (error) {
    await started.stop();
    throw error;
  }
}

before(async () => {
  x = await startDisplay();
  app = await startWithFixtures();
  drive = path.join(app.home.root, 'drive');
});

after(async () => {
  await app?.stop();
  await x?.stop();
  assert.deepEqual(errors, [], 'the page logged errors');
});

const query = (page = app.page) => page.getByPlaceholder('Type to search across indexed items...');
const row = (name, page = app.page) =>
  page.locator('.result-row').filter({ has: page.locator('.result-name', { hasText: new RegExp(`^${name.replace('.', '\\.')}$`) }) });
const pane = (page = app.page) => page.getByRole('complementary', { name: 'Selected file preview' });

async function search(text, firstName, page = app.page) {
  await query(page).fill(text);
  await row(firstName, page).waitFor({ timeout: 30000 });
}

async function menuItem(name, item) {
  await row(name).click({ button: 'right' });
  await app.page.getByRole('menu').getByRole('menuitem', { name: item }).click();
}

// The built-in viewer's embed fills the shown frame of `place`. Squeezed by a refused style the
// frame is a strip of 150 px; answered without the PDF type it holds no viewer at all.
async function assertViewerFills(place, where) {
  const frame = where.locator('iframe.preview-media.ready');
  const frameBox = await pollUntil(`the PDF frame in ${place}`, () => frame.boundingBox());
  assert.ok(frameBox.height > 200, `the PDF frame in ${place} is ${frameBox.height} px high`);
  // A frame that has loaded fades in: wait for the end of the fade, not for its first frame.
  await pollUntil(`the PDF frame in ${place} shown whole (opacity 1)`, () =>
    frame.evaluate((element) => getComputedStyle(element).opacity === '1'),
  );
  const content = await (await frame.elementHandle()).contentFrame();
  const viewer = await pollUntil(`the PDF viewer in ${place}`, () =>
    content.evaluate(() => {
      const embed = document.querySelector('embed[type="application/pdf"]')?.getBoundingClientRect();
      return embed && embed.height > 0 && { width: embed.width, height: embed.height };
    }),
  );
  assert.ok(Math.abs(viewer.height - frameBox.height) <= 1, `the viewer in ${place} is ${viewer.height} px high in a frame of ${frameBox.height} px`);
  assert.ok(Math.abs(viewer.width - frameBox.width) <= 1, `the viewer in ${place} is ${viewer.width} px wide in a frame of ${frameBox.width} px`);
}

/** An engine search through the page's channel, for what the index holds. */
async function indexed(text) {
  const answer = await app.invoke('search_files', { query: text, extension: '', limit: 50 });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value.map((hit) => hit.name);
}

test('a PNG, an H.264 MP4 and a WebM load in the preview pane', async () => {
  await search('pane-', 'pane-image.png');
  await row('pane-image.png').click();
  await pollUntil('the image', () => pane().locator('img.preview-media.ready').evaluate((image) => image.naturalWidth > 0));
  for (const name of ['pane-clip.mp4', 'pane-clip.webm']) {
    await row(name).click();
    await pollUntil(name, () => pane().locator('video.preview-media.ready').evaluate((video) => video.readyState >= 1));
  }
});

// The previews' types are the program's own: a system whose MIME database is not found, as when
// XDG_DATA_DIRS names only the user's folders, still gets the viewer. Closing Quick Look leaves
// the pane's document shown.
for (const { name, env } of [
  { name: 'the system MIME database', env: null },
  { name: 'no MIME database (XDG_DATA_DIRS of an empty folder)', env: (folder) => ({ XDG_DATA_DIRS: folder }) },
]) {
  test(`a PDF shows the viewer in the pane and in Quick Look, with ${name}`, async () => {
    const folder = mkdtempSync(path.join(os.tmpdir(), 'kavo-xdg-'));
    const own = env ? await startWithFixtures(env(folder)) : app;
    try {
      const page = own.page;
      await search('pane-doc', 'pane-doc.pdf', page);
      await row('pane-doc.pdf', page).click();
      await assertViewerFills('the pane', pane(page));
      await row('pane-doc.pdf', page).focus();
      await page.keyboard.press(' ');
      const dialog = page.getByRole('dialog', { name: 'Quick Look: pane-doc.pdf' });
      await dialog.waitFor();
      await assertViewerFills('Quick Look', dialog);
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      await assertViewerFills('the pane after Quick Look', pane(page));
    } finally {
      if (own !== app) await own.stop();
      rmSync(folder, { recursive: true, force: true });
    }
  });
}

// The built-in viewer paints a scroll bar of its own whatever its URL asks. Its process paints
// the frame out of reach of the page and of the page's screenshots, so the window's pixels are
// read: the columns at the right edge of the stage where the viewer's light grey track or thumb
// stands (the page is white, the viewer's background darker), once the page is painted.
async function scrollBarColumns(place, stage) {
  const id = (await x.xdotool('search', '--onlyvisible', '--name', '^KavoSearch$')).trim().split('\n').at(-1);
  const box = await stage.boundingBox();
  const [left, top, width, height] = [box.x + 2, box.y + 2, box.width - 4, box.height - 4].map(Math.floor);
  return pollUntil(`the PDF page painted in ${place}`, async () => {
    const { stdout } = await run('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-f', 'x11grab', '-window_id', id,
      '-grab_x', String(left), '-grab_y', String(top), '-video_size', `${width}x${height}`, '-i', x.display,
      '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgb24', 'pipe:1'], { encoding: 'buffer', maxBuffer: 64 << 20 });
    const pixel = (column, line) => stdout.subarray(3 * (line * width + column), 3 * (line * width + column) + 3);
    let white = 0;
    for (let line = 0; line < height; line += 1) if (pixel(width >> 1, line).every((c) => c === 255)) white += 1;
    if (white < height / 4) return undefined;
    const grey = (rgb) => Math.min(...rgb) >= 150 && Math.max(...rgb) <= 245 && Math.max(...rgb) - Math.min(...rgb) < 12;
    const columns = [];
    for (let column = width - 24; column < width; column += 1) {
      let count = 0;
      for (let line = 0; line < height; line += 1) if (grey(pixel(column, line))) count += 1;
      if (count > height * 0.4) columns.push(left + column);
    }
    return { columns };
  });
}

test('a PDF frame shows no scroll bar, in the pane and in Quick Look', async () => {
  await search('pane-doc', 'pane-doc.pdf');
  await row('pane-doc.pdf').click();
  await assertViewerFills('the pane', pane());
  assert.deepEqual(await scrollBarColumns('the pane', pane().locator('.preview-stage')), { columns: [] });
  await row('pane-doc.pdf').focus();
  await app.page.keyboard.press(' ');
  const dialog = app.page.getByRole('dialog', { name: 'Quick Look: pane-doc.pdf' });
  await assertViewerFills('Quick Look', dialog);
  assert.deepEqual(await scrollBarColumns('Quick Look', dialog.locator('.preview-stage')), { columns: [] });
  await app.page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
});

test('Space opens Quick Look on the row, Escape closes it', async () => {
  await search('pane-', 'pane-image.png');
  await row('pane-image.png').focus();
  await app.page.keyboard.press(' ');
  const dialog = app.page.getByRole('dialog', { name: 'Quick Look: pane-image.png' });
  await dialog.waitFor();
  await pollUntil('the large image', () => dialog.locator('img.preview-media.ready').evaluate((image) => image.naturalWidth > 0));
  await app.page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
});

test('rename through the menu and the dialog: the disk, the index and the rows follow', async () => {
  await search('rename-me', 'rename-me.txt');
  await menuItem('rename-me.txt', 'Rename');
  const field = app.page.getByRole('dialog', { name: 'Rename file' }).getByLabel('New name');
  await field.fill('renamed-now.md');
  await field.press('Enter');
  await row('renamed-now.md').waitFor();
  assert.equal(existsSync(path.join(drive, 'renamed-now.md')), true);
  assert.equal(existsSync(path.join(drive, 'rename-me.txt')), false);
  assert.equal(await row('renamed-now.md').locator('.chip-kind').textContent(), '.md');
  await pollUntil('the index to follow the rename', async () => {
    const names = await indexed('renamed-now');
    return names.includes('renamed-now.md') && !(await indexed('rename-me')).includes('rename-me.txt');
  });
});

test('delete to the Recycle Bin through the menu and the dialog: the file lands in the Trash', async () => {
  await search('delete-me', 'delete-me.txt');
  await menuItem('delete-me.txt', 'Delete');
  const dialog = app.page.getByRole('dialog', { name: 'Delete file?' });
  await dialog.getByLabel('Move to Recycle Bin').check();
  await dialog.getByRole('button', { name: 'Recycle' }).click();
  await dialog.waitFor({ state: 'detached' });
  assert.equal(await row('delete-me.txt').count(), 0);
  assert.equal(existsSync(path.join(drive, 'delete-me.txt')), false);
  assert.equal(existsSync(path.join(app.home.root, 'data', 'Trash', 'files', 'delete-me.txt')), true);
  assert.deepEqual(await indexed('delete-me'), []);
});

test('copy path puts the path on the clipboard', async () => {
  await search('pane-image', 'pane-image.png');
  const key = await row('pane-image.png').getAttribute('data-result-key');
  await menuItem('pane-image.png', 'Copy path');
  await app.page.getByText('path copied.').waitFor();
  const { stdout } = await run('xclip', ['-o', '-selection', 'clipboard'], { env: { ...process.env, DISPLAY: x.display } });
  assert.equal(stdout, key.slice(0, key.lastIndexOf(':')));
});

test('Quick Look steps through video rows; the longest tasks are reported', async () => {
  await search('step-', 'step-00.mp4');
  await app.page.evaluate(() => {
    window.__longTasks = [];
    new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((entry) => entry.duration))).observe({
      type: 'longtask',
    });
  });
  await row('step-00.mp4').focus();
  await app.page.keyboard.press(' ');
  await app.page.getByRole('dialog', { name: 'Quick Look: step-00.mp4' }).waitFor();
  const started = Date.now();
  for (let n = 1; n < STEP_VIDEOS; n += 1) {
    await app.page.keyboard.press('ArrowDown');
    await app.page.getByRole('dialog', { name: `Quick Look: step-${String(n).padStart(2, '0')}.mp4` }).waitFor();
  }
  const stepping = Date.now() - started;
  await app.page.waitForTimeout(1500);
  const longTasks = await app.page.evaluate(() => window.__longTasks);
  console.log(`# ${STEP_VIDEOS} video rows in ${stepping} ms; long tasks (ms): ${JSON.stringify(longTasks.map(Math.round))}`);
  await app.page.keyboard.press('Escape');
});
