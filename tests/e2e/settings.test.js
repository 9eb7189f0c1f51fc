// The Settings view in the real program on a private X display: a new global shortcut is saved
// to the settings file and opens the quick window; the background switch's note follows whether
// the desktop has a system tray.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pollUntil, startApp } from './app.js';
import { startDisplay } from './x11.js';

let x;
let app;
let errors = [];
before(async () => {
  x = await startDisplay();
  app = await startApp({ QT_QPA_PLATFORM: 'xcb', DISPLAY: x.display });
  app.page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  app.page.on('pageerror', (error) => errors.push(String(error)));
});
after(async () => {
  await app?.stop();
  await x?.stop();
});

const settingsFile = () =>
  path.join(app.home.root, 'config', 'com.velde-onnika.kavo-search', 'desktop-settings.json');

const TRAY_NOTE = 'When enabled, clicking the window X button hides KavoSearch to the tray instead of quitting.';
const NO_TRAY_NOTE =
  'This desktop has no system tray, so clicking the window X button quits KavoSearch. The choice is kept for a desktop that has one.';
const backgroundCard = (page) => page.getByRole('switch', { name: /Keep app running in the background/ });

const modes = async () =>
  (await app.events()).filter((e) => e.name === 'kavo-search://window-mode').map((e) => e.payload.mode);

test('a shortcut saved in Settings is written to the file and opens the quick window', async () => {
  const { page } = app;
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  // The default, as typed or in its canonical form shift+alt+KeyS once the shell has stored it.
  await page.getByText(/^Shortcut: (Alt\+Shift|Shift\+Alt)\+S$/).waitFor({ timeout: 60000 });

  await page.getByLabel('Shortcut', { exact: true }).fill('ctrl+alt+k');
  await page.getByRole('button', { name: 'Save desktop settings' }).click();
  await page.getByText('Saved. Ctrl+Alt+K is active immediately.').waitFor();
  await page.getByText('Shortcut: Ctrl+Alt+K').waitFor();
  await page.getByRole('button', { name: 'Hotkey: Ctrl+Alt+K' }).waitFor();

  const stored = JSON.parse(readFileSync(settingsFile(), 'utf8'));
  assert.equal(stored.settings.shortcut, 'control+alt+KeyK');
  assert.equal(stored.settings.shortcutEnabled, true);

  // The old shortcut is released; the new one opens the quick window. The keys reach the program
  // in order, so the old one, were it still held, would change the mode before the new one.
  const before = (await modes()).length;
  await x.xdotool('key', '--clearmodifiers', 'shift+alt+s');
  await x.xdotool('key', '--clearmodifiers', 'ctrl+alt+k');
  await pollUntil('the quick window', async () => (await modes()).slice(before).includes('quick'), 30000);
  assert.deepEqual((await modes()).slice(before), ['quick']);
  assert.deepEqual(errors, []);
});

test('with a system tray the background switch keeps its note', async () => {
  // The tray host may take the tray after the program started; the view asks when it is shown.
  await pollUntil('the system tray', async () => {
    const answer = await app.invoke('has_system_tray');
    return answer.ok && answer.value === true;
  });
  // The full workspace, which the shortcut's test may have left for the quick window.
  assert.deepEqual(await app.invoke('open_full_window_command'), { ok: true, value: null });
  const { page } = app;
  await page.getByRole('button', { name: 'About', exact: true }).click();
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  await backgroundCard(page).getByText(TRAY_NOTE, { exact: true }).waitFor({ timeout: 60000 });
  assert.deepEqual(errors, []);
});

describe('without a system tray', () => {
  let bare;
  let bareApp;
  before(async () => {
    bare = await startDisplay({ tray: false });
    bareApp = await startApp({ QT_QPA_PLATFORM: 'xcb', DISPLAY: bare.display });
  });
  after(async () => {
    await bareApp?.stop();
    await bare?.stop();
  });

  test('the background switch says closing the window quits and keeps its state', async () => {
    const { page } = bareApp;
    assert.deepEqual(await bareApp.invoke('has_system_tray'), { ok: true, value: false });
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    const card = backgroundCard(page);
    await card.getByText(NO_TRAY_NOTE, { exact: true }).waitFor({ timeout: 60000 });
    assert.equal(await card.getAttribute('aria-checked'), 'true');
    assert.deepEqual(bareApp.pageErrors, []);
  });
});
