// Standard error of a start on a private X display with a window manager: the program's own lines
// only, unless KAVO_DEBUG=1 lets the toolkit's and the web engine's through.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { foreignLines, pollUntil, startApp } from './app.js';
import { descendantArguments } from './processes.js';
import { startDisplay } from './x11.js';

let x;
before(async () => {
  x = await startDisplay();
});
after(async () => {
  await x?.stop();
});

// The window painted, the page's renderer and the engine's other processes up, and a search ran.
async function paintAndSearch(app) {
  await pollUntil('the first contentful paint', () =>
    app.page.evaluate(() => performance.getEntriesByName('first-contentful-paint').length > 0),
  );
  await app.page.getByPlaceholder('Type to search across indexed items...').fill('painted-note');
  await app.page.locator('.result-name', { hasText: /^painted-note\.txt$/ }).waitFor({ timeout: 30000 });
}

const engineProcesses = (app) =>
  descendantArguments(app.child.pid).filter((args) => path.basename(args[0]) === 'QtWebEngineProcess');

// `level` is the log level the engine's processes are started with; KAVO_DEBUG=1 sets none, and
// the user's own QTWEBENGINE_CHROMIUM_FLAGS win over the program's.
for (const { name, env, level } of [
  { name: 'a start', env: {}, level: '3' },
  { name: 'a start with KAVO_DEBUG=1', env: { KAVO_DEBUG: '1' }, level: null },
  { name: "a start with the user's QTWEBENGINE_CHROMIUM_FLAGS", env: { QTWEBENGINE_CHROMIUM_FLAGS: '--log-level=2' }, level: '2' },
]) {
  test(`${name} on X: the web engine's processes log at ${level ?? 'their own level'}`, async () => {
    const app = await startApp({ QT_QPA_PLATFORM: 'xcb', DISPLAY: x.display, ...env }, {
      prepare: (home) => writeFileSync(path.join(home.root, 'drive', 'painted-note.txt'), 'painted\n'),
    });
    try {
      await paintAndSearch(app);
      assert.deepEqual(app.pageErrors, [], 'the page logged errors');
      // The GPU line of a start on X shows up most times, not every time.
      if (level === '3') assert.deepEqual(foreignLines(app.child.output), [], app.child.output);
      // The switch reaches every process the engine started: zygotes, renderers, utilities.
      const processes = engineProcesses(app);
      assert.ok(processes.length > 0, 'the web engine started no processes');
      for (const args of processes) {
        const levels = args.filter((arg) => arg.startsWith('--log-level='));
        assert.deepEqual(levels, level ? [`--log-level=${level}`] : [], args.join(' '));
      }
    } finally {
      await app.stop();
    }
  });
}
