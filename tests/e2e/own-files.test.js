// The program's own files in the real program: a window-state file that is not a small regular
// file neither holds nor sinks the start and is left as it was; a remembered window larger than
// the screen opens fitted to it; a tray host that starts after the program takes the icon.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { lstatSync, mkdirSync, symlinkSync, truncateSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { pollUntil, startApp } from './app.js';
import { spawnTied, stopAll } from './processes.js';
import { startDisplay } from './x11.js';

const folderOf = (home) => path.join(home.root, 'config', 'com.velde-onnika.kavo-search');

// The settings without a remembered layout, so that the start asks the window-state file.
function writeSettings(home, layout = null) {
  mkdirSync(folderOf(home), { recursive: true });
  writeFileSync(
    path.join(folderOf(home), 'desktop-settings.json'),
    JSON.stringify({
      settings: { rememberWindowBounds: true },
      lastFullWindowLayout: layout,
      lastWindowMode: 'full',
    }),
  );
}

const stateEntry = (width, height) =>
  JSON.stringify({ main: { x: 0, y: 0, width, height, maximized: false } });

async function timedStart(extraEnv, prepare) {
  const started = Date.now();
  const app = await startApp(extraEnv, { prepare });
  return { app, ms: Date.now() - started };
}

const makeFifo = (file) => execFileSync('mkfifo', [file]);
// A device node of the test's own (the numbers of the null-byte source) beside the file.
const makeDeviceLink = (file) => {
  const device = path.join(path.dirname(file), 'zero');
  execFileSync('mknod', [device, 'c', '1', '5']);
  symlinkSync(device, file);
};

const kindOf = (file) => {
  const stat = lstatSync(file);
  if (stat.isFIFO()) return 'fifo';
  if (stat.isSymbolicLink()) return 'link';
  return stat.isFile() ? 'file' : 'other';
};

describe('a window-state file that is not a small regular file', () => {
  const cases = [
    { name: 'a fifo', make: makeFifo, kind: 'fifo' },
    {
      name: 'a link to a character device of the test',
      make: makeDeviceLink,
      kind: 'link',
      needsRoot: true,
    },
    {
      name: 'a file of 200 MiB',
      make: (file) => {
        writeFileSync(file, stateEntry(1000, 700));
        truncateSync(file, 200 * 1024 * 1024);
      },
      kind: 'file',
    },
    { name: 'a link loop', make: (file) => symlinkSync(path.basename(file), file), kind: 'link' },
  ];

  // A start with a sound file first, to compare on this machine at its present load.
  let soundMs;
  test('a sound file: the start to compare with', async () => {
    const { app, ms } = await timedStart({}, (home) => {
      writeSettings(home);
      writeFileSync(path.join(folderOf(home), '.window-state.json'), stateEntry(1000, 700));
    });
    soundMs = ms;
    console.log(`# start with a sound window-state file: ${ms} ms`);
    await app.stop();
  });

  for (const c of cases) {
    test(`${c.name}: the page is reached within a few seconds, the file stays as it was`, async (t) => {
      if (c.needsRoot && process.getuid?.() !== 0) return t.skip('making a device node needs root');
      let file;
      const { app, ms } = await timedStart({}, (home) => {
        writeSettings(home);
        file = path.join(folderOf(home), '.window-state.json');
        c.make(file);
      });
      try {
        console.log(`# start with ${c.name}: ${ms} ms`);
        assert.ok(ms < (soundMs ?? 10000) + 5000, `the start took ${ms} ms`);
        await pollUntil('the read failure', async () =>
          app.child.output.includes(
            'KavoSearch desktop action failed while trying to restore the window state: Cannot read ',
          ),
        );
        // A save of the window state is refused and said, and leaves the file alone (no shortcut:
        // offscreen has no X11 display to grab it on).
        const saved = await app.invoke('update_desktop_settings', {
          backgroundModeEnabled: true,
          shortcutEnabled: false,
          shortcut: 'Alt+Shift+S',
          rememberWindowBounds: true,
        });
        assert.equal(kindOf(file), c.kind);
        if (c.kind !== 'file') {
          assert.equal(saved.ok, false);
          assert.match(saved.value, new RegExp(`^Cannot write ${file.replace(/[.]/g, '\\.')}: `));
        }
        assert.deepEqual(app.pageErrors, []);
      } finally {
        await app.stop();
      }
    });
  }
});

// The start writes the settings file: one that is not a regular file is left as it is, and said.
describe('a settings file that is not a regular file', () => {
  const cases = [
    { name: 'a fifo', make: makeFifo, kind: 'fifo' },
    { name: 'a link to a character device of the test', make: makeDeviceLink, kind: 'link' },
  ];
  for (const c of cases) {
    test(`${c.name}: the start reaches the page and does not replace it`, async (t) => {
      if (process.getuid?.() !== 0 && c.make === makeDeviceLink)
        return t.skip('making a device node needs root');
      let file;
      const app = await startApp(
        {},
        {
          prepare: (home) => {
            mkdirSync(folderOf(home), { recursive: true });
            file = path.join(folderOf(home), 'desktop-settings.json');
            c.make(file);
          },
        },
      );
      try {
        const line = `KavoSearch desktop action failed while trying to persist desktop settings: Cannot write ${file}: Not a regular file\n`;
        await pollUntil('the refused write', async () => app.child.output.includes(line));
        assert.equal(kindOf(file), c.kind);
        assert.deepEqual(app.pageErrors, []);
      } finally {
        await app.stop();
      }
    });
  }
});

// Xvfb's screen is 1600 x 1200; the window manager's frame is not known before the window shows.
describe('a remembered window larger than the screen', () => {
  const cases = [
    {
      name: '8000 x 8000 in the settings file',
      layout: { x: 0, y: 0, width: 8000, height: 8000, maximized: false },
    },
    {
      name: '3840 x 2160 in the settings file',
      layout: { x: 0, y: 0, width: 3840, height: 2160, maximized: false },
    },
    { name: '8000 x 8000 in the window-state file', state: stateEntry(8000, 8000) },
  ];
  for (const c of cases) {
    test(`${c.name} opens fitted to the screen`, async () => {
      const x = await startDisplay({ tray: false });
      let app;
      try {
        app = await startApp(
          { QT_QPA_PLATFORM: 'xcb', DISPLAY: x.display },
          {
            prepare: (home) => {
              writeSettings(home, c.layout ?? null);
              if (c.state) writeFileSync(path.join(folderOf(home), '.window-state.json'), c.state);
            },
          },
        );
        const size = await pollUntil(
          'the window on the screen',
          async () => {
            const ids = (await x.xdotool('search', '--onlyvisible', '--name', '^KavoSearch$'))
              .trim()
              .split('\n');
            const shell = await x.xdotool('getwindowgeometry', '--shell', ids[ids.length - 1]);
            const value = (key) => Number(shell.match(new RegExp(`${key}=(-?\\d+)`))[1]);
            return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
          },
          30000,
        );
        assert.ok(size.width <= 1600 && size.height <= 1200, JSON.stringify(size));
        assert.ok(
          size.width >= 1000 && size.height >= 700,
          `fitted, not shrunk: ${JSON.stringify(size)}`,
        );
        assert.ok(
          size.x >= 0 && size.y >= 0 && size.x < 1600 && size.y < 1200,
          JSON.stringify(size),
        );
      } finally {
        await app?.stop();
        await x.stop();
      }
    });
  }
});

test('a tray host started after the program takes the icon, and the log line said so', async () => {
  const x = await startDisplay({ tray: false });
  let app;
  let trayer;
  try {
    app = await startApp({ QT_QPA_PLATFORM: 'xcb', DISPLAY: x.display });
    await pollUntil('the line on the absent tray', async () =>
      app.child.output.includes(
        'KavoSearch desktop action failed while trying to show the tray icon: the desktop has no system tray yet; until one starts, closing the window quits\n',
      ),
    );
    assert.deepEqual(await app.invoke('has_system_tray'), { ok: true, value: false });
    trayer = spawnTied(
      'trayer',
      ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '64'],
      {
        env: { ...process.env, DISPLAY: x.display },
        stdio: 'ignore',
      },
    );
    await pollUntil('the system tray', async () => {
      const answer = await app.invoke('has_system_tray');
      return answer.ok && answer.value === true;
    });
    await app.page.getByRole('button', { name: 'Settings', exact: true }).click();
    await app.page
      .getByRole('switch', { name: /Keep app running in the background/ })
      .getByText(
        'When enabled, clicking the window X button hides KavoSearch to the tray instead of quitting.',
        {
          exact: true,
        },
      )
      .waitFor({ timeout: 60000 });

    // Closing now hides the window, as the line said it would once a tray is there.
    const ids = (await x.xdotool('search', '--onlyvisible', '--name', '^KavoSearch$'))
      .trim()
      .split('\n');
    await x.xdotool('windowactivate', '--sync', ids[ids.length - 1]);
    await x.xdotool('key', '--clearmodifiers', 'alt+F4');
    await pollUntil(
      'the window hidden',
      async () => {
        const visible = await x
          .xdotool('search', '--onlyvisible', '--name', '^KavoSearch$')
          .catch(() => '');
        return visible.trim() === '';
      },
      30000,
    );
    assert.equal(app.child.exitCode, null, 'the program still runs');
    assert.deepEqual(app.pageErrors, []);
  } finally {
    await app?.stop();
    if (trayer) await stopAll([trayer]);
    await x.stop();
  }
});
