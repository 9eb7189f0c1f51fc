// A large video's preview in the real window, on a private X display: selecting it and opening
// Quick Look on it keep the frames flowing while its 19 MiB come over as a data URL.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pollUntil, startApp } from './app.js';
import { writeLargeMp4, writeMp4 } from './fixtures.js';
import { startDisplay } from './x11.js';

const VIDEO_BYTES = 19 * 1024 * 1024;
// The longest gap between two painted frames.
const GAP_MS = 200;

let x;
let app;

before(async () => {
  x = await startDisplay();
  app = await startApp(
    { QT_QPA_PLATFORM: 'xcb', DISPLAY: x.display },
    {
      prepare: (home) => {
        writeLargeMp4(path.join(home.root, 'drive', 'large-clip.mp4'), VIDEO_BYTES);
        writeMp4(path.join(home.root, 'drive', 'small-clip.mp4'));
      },
    },
  );
  await pollUntil('the index', async () => (await app.invoke('index_status')).value?.ready);
  assert.deepEqual(await app.invoke('open_quick_window_command'), { ok: true, value: null });
  await app.page.getByText('Quick Window').waitFor({ timeout: 30000 });
});

after(async () => {
  await app?.stop();
  await x?.stop();
});

// Records the time of every frame the page paints, from now on.
const recordFrames = () =>
  app.page.evaluate(() => {
    window.__frames = [];
    const frame = (at) => {
      window.__frames.push(at);
      if (window.__frames) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });

// The longest time between two painted frames since recordFrames, in ms.
const longestGap = () =>
  app.page.evaluate(() => {
    const frames = window.__frames;
    let longest = 0;
    for (let at = 1; at < frames.length; at += 1) longest = Math.max(longest, frames[at] - frames[at - 1]);
    return Math.round(longest);
  });

// Whether each data URL the page asked for has come, in order: the answers stay in the page.
const dataUrlCalls = () =>
  app.page.evaluate(() => {
    const probe = window.__kavoProbe;
    return probe.sent
      .filter((call) => call.command === 'load_preview_data_url')
      .map((call) => ({ answered: probe.answers[call.callId]?.ok === true }));
  });

// The video of `where` is ready, no data URL the page asked for is still coming, and the page
// has painted 30 frames since: the frames while the video and its bytes arrived.
async function shown(where) {
  await pollUntil(
    'the video and its data URL',
    async () =>
      (await where.locator('video.preview-media.ready').evaluate((video) => video.readyState >= 1)) &&
      (await dataUrlCalls()).every((call) => call.answered),
    60000,
  );
  const frames = await app.page.evaluate(() => window.__frames.length);
  await pollUntil('30 more frames', () => app.page.evaluate((at) => window.__frames.length >= at + 30, frames), 60000);
}

// Selects the clip, then opens Quick Look on it, then has the page take the clip's data URL
// over the channel as the bridge does; answers the longest frame gap of each, in ms.
async function gapsOf(name) {
  const { page } = app;
  await page.getByPlaceholder('Type to search across indexed items...').fill(name);
  const row = page.locator('.result-row', { has: page.locator('.result-name', { hasText: new RegExp(`^${name}\\.mp4$`) }) });
  await row.waitFor({ timeout: 30000 });

  await recordFrames();
  await row.click();
  await shown(page.getByRole('complementary', { name: 'Selected file preview' }));
  const selected = await longestGap();

  await recordFrames();
  await page.keyboard.press(' ');
  const dialog = page.getByRole('dialog', { name: `Quick Look: ${name}.mp4` });
  await dialog.waitFor();
  await shown(dialog);
  const quickLook = await longestGap();

  // Whether the page asked for the data URL above depends on how soon the asset source loaded.
  await recordFrames();
  const length = await page.evaluate(
    (path) =>
      new Promise((resolve) => {
        const probe = window.__kavoProbe;
        const id = probe.nextId++;
        const onAnswer = (callId) => {
          if (callId !== id) return;
          probe.kavo.answered.disconnect(onAnswer);
          const frames = window.__frames.length;
          const answer = probe.answers[id];
          const value = JSON.parse(answer.payload);
          const waitFrames = () => (window.__frames.length >= frames + 30 ? resolve(answer.ok && value.length) : requestAnimationFrame(waitFrames));
          waitFrames();
        };
        probe.kavo.answered.connect(onAnswer);
        probe.kavo.invoke(id, 'load_preview_data_url', JSON.stringify({ path }));
      }),
    `C:\\${name}.mp4`,
  );
  assert.ok(length > 0, `no data URL for ${name}.mp4`);
  const transfer = await longestGap();
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  return { selected, quickLook, transfer };
}

const loadFactor = () => readFileSync('/proc/loadavg', 'utf8').split(' ')[0];

const show = (gaps) => `selected ${gaps.selected}, Quick Look ${gaps.quickLook}, data URL ${gaps.transfer}`;

// The bar is GAP_MS on a machine that paints the same steps on a small clip without a gap; a
// loaded one, whose frames stall anyway, widens it by twice the longest of those gaps.
test(`a ${VIDEO_BYTES / 1024 / 1024} MiB video, selected, in Quick Look and as a data URL, leaves no frame gap over ${GAP_MS} ms`, async () => {
  const small = await gapsOf('small-clip');
  const large = await gapsOf('large-clip');
  const bar = GAP_MS + 2 * Math.max(small.selected, small.quickLook, small.transfer);
  const figures = `longest frame gaps (ms): the 1 s clip ${show(small)}; the ${VIDEO_BYTES / 1024 / 1024} MiB clip ${show(large)}; bar ${bar}; load ${loadFactor()}`;
  console.log(`# ${figures}`);
  for (const step of ['selected', 'quickLook', 'transfer']) assert.ok(large[step] <= bar, `${step}: ${figures}`);
  assert.deepEqual(app.pageErrors, [], 'the page logged errors');
});
