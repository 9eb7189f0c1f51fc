// The one window on a real X display: its two modes, their geometry and the global shortcut.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { pollUntil, startApp } from './app.js';
import { startDisplay } from './x11.js';

let x;
let app;
before(async () => {
  x = await startDisplay();
  app = await startApp({ QT_QPA_PLATFORM: 'xcb', DISPLAY: x.display });
});
after(async () => {
  await app?.stop();
  await x?.stop();
});

// The inner size of the visible KavoSearch window, as the window manager reports it.
async function geometry() {
  const ids = (await x.xdotool('search', '--onlyvisible', '--name', '^KavoSearch$')).trim().split('\n');
  const shell = await x.xdotool('getwindowgeometry', '--shell', ids[ids.length - 1]);
  const value = (key) => Number(shell.match(new RegExp(`${key}=(\\d+)`))[1]);
  return { width: value('WIDTH'), height: value('HEIGHT') };
}

// The page loads in full mode; the event of the start may have reached the page before the
// test's reload, so the probe need not see one before the first switch.
const lastMode = async () =>
  (await app.events()).filter((e) => e.name === 'kavo-search://window-mode').at(-1)?.payload.mode ?? 'full';

async function waitForWindow(mode, width, height) {
  await pollUntil(`the ${mode} window at ${width} x ${height}`, async () => {
    const size = await geometry();
    return (await lastMode()) === mode && size.width === width && size.height === height;
  }, 30000);
}

test('the page switches the window between the full workspace and the quick window', async () => {
  await waitForWindow('full', 800, 700);
  assert.deepEqual(await app.invoke('open_quick_window_command'), { ok: true, value: null });
  await waitForWindow('quick', 1140, 730);
  assert.deepEqual(await app.invoke('open_full_window_command'), { ok: true, value: null });
  await waitForWindow('full', 800, 700);
});

test('the global shortcut opens the quick window', async () => {
  assert.deepEqual(await app.invoke('open_full_window_command'), { ok: true, value: null });
  await waitForWindow('full', 800, 700);
  await x.xdotool('key', '--clearmodifiers', 'shift+alt+s');
  await waitForWindow('quick', 1140, 730);
});
