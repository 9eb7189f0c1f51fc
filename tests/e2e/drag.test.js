// Dragging a result row out of the real window with real pointer input (XTEST), onto drop
// targets that are other programs on the same X display: a Qt Widgets window, a GTK 3 window and
// a window that speaks XDND itself over Xlib. Each must receive the file's own bytes as its URI,
// and the page must keep answering during the drag and right after it, wherever the drag ends.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { executable, pollUntil, startApp } from './app.js';
import { spawnTied, stopAll } from './processes.js';
import { startDisplay } from './x11.js';

const built = (name) => [path.join(path.dirname(executable), 'drop-targets', name)];
// Debian's own interpreter, the one its GTK bindings are installed for.
const gtkTarget = ['/usr/bin/python3', fileURLToPath(new URL('../drop_targets/drop_target_gtk.py', import.meta.url))];

// File names as bytes: each holds one word to search for, and the last a byte that is not UTF-8.
const FILES = [
  { word: 'alpha', name: Buffer.from('alpha.txt') },
  { word: 'bravo', name: Buffer.from('bravo 50%20 off #2.txt') },
  { word: 'charlie', name: Buffer.from('charlie שלום.txt') },
  { word: 'delta', name: Buffer.concat([Buffer.from('delta-'), Buffer.from([0xff]), Buffer.from('-bytes.txt')]) },
];

let x;
let app;
let drive;
let main;
const targets = {};

// Waits up to `ms` for `promise`; a page that stopped answering fails the test in bounded time.
function within(ms, what, promise) {
  let timer;
  const late = new Promise((_, reject) => (timer = setTimeout(() => reject(new Error(`${what} took over ${ms} ms`)), ms)));
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// A drop target program, run as `command`; `next(prefix)` waits for its next line starting so.
function startTarget(command, env) {
  const child = spawnTied(command[0], command.slice(1), { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const program = path.basename(command.at(-1));
  const lines = [];
  let wake = () => {};
  let text = '';
  child.stdout.on('data', (chunk) => {
    text += chunk;
    let end;
    while ((end = text.indexOf('\n')) >= 0) {
      lines.push(text.slice(0, end));
      text = text.slice(end + 1);
      wake();
    }
  });
  return {
    child,
    async next(prefix, ms = 10000) {
      const deadline = Date.now() + ms;
      for (;;) {
        const at = lines.findIndex((line) => line.startsWith(prefix));
        if (at >= 0) return lines.splice(0, at + 1).at(-1);
        if (child.exitCode !== null) throw new Error(`${program} ended`);
        const left = deadline - Date.now();
        if (left <= 0) throw new Error(`${program} printed no "${prefix}" line in ${ms} ms; it printed ${JSON.stringify(lines)}`);
        await new Promise((resolve) => {
          const timer = setTimeout(resolve, left);
          wake = () => {
            clearTimeout(timer);
            resolve();
          };
        });
      }
    },
    clear: () => lines.splice(0),
  };
}

async function windowOf(title) {
  const ids = await pollUntil(`the window "${title}"`, async () =>
    (await x.xdotool('search', '--onlyvisible', '--name', `^${title}$`)).trim().split('\n').filter(Boolean),
  );
  return ids.at(-1);
}

before(async () => {
  x = await startDisplay({ tray: false });
  const env = { ...process.env, DISPLAY: x.display };
  for (const [kind, command, title, at] of [
    ['qt', built('kavo-drop-target-qt'), 'KavoDropTarget Qt', [1250, 100]],
    ['gtk', gtkTarget, 'KavoDropTarget GTK', [1250, 420]],
    ['xlib', built('kavo-drop-target-xlib'), 'KavoDropTarget Xlib', [1250, 740]],
  ]) {
    const target = startTarget(command, env);
    targets[kind] = target;
    await target.next('ready', 30000);
    target.window = await windowOf(title);
    // Beside the program's window, which the window manager centres at 800 x 700.
    await x.xdotool('windowmove', target.window, ...at.map(String));
    await pollUntil(`${title} moved beside the program's window`, async () => {
      const [, left] = (await x.xdotool('getwindowgeometry', target.window)).match(/Position: (\d+),/);
      return Number(left) >= at[0] - 50;
    });
  }
  app = await startApp({ QT_QPA_PLATFORM: 'xcb', DISPLAY: x.display }, {
    prepare: (home) => {
      for (const file of FILES) writeFileSync(Buffer.concat([Buffer.from(path.join(home.root, 'drive') + '/'), file.name]), file.word);
    },
  });
  drive = path.join(app.home.root, 'drive');
  await pollUntil('the index', async () => {
    const status = await app.invoke('index_status');
    return status.ok && status.value.ready && status.value.indexedCount >= FILES.length;
  });
  main = await windowOf('KavoSearch');
});

after(async () => {
  await app?.stop();
  await stopAll(Object.values(targets).map((target) => target.child));
  await x?.stop();
  assert.deepEqual(app?.pageErrors ?? [], [], 'the page logged errors');
});

const pointer = (window, [px, py]) => x.xdotool('mousemove', '--window', window, String(Math.round(px)), String(Math.round(py)));

// The box of the one row that `word` finds, in the window's pixels.
async function rowFor(word) {
  await app.page.getByPlaceholder('Type to search across indexed items...').fill(word);
  const row = app.page.locator('.result-row').filter({ hasText: word });
  await row.waitFor({ timeout: 30000 });
  assert.equal(await app.page.locator('.result-row').count(), 1);
  return row.boundingBox();
}

// A press within the double-click interval near the last press is a double-click's second
// press, from which the web view starts no drag; so each drag presses its row away from the
// last press, as a quick second drag by hand would.
let pressedLeft = false;
function pressPoint(box) {
  pressedLeft = !pressedLeft;
  return [box.x + box.width * (pressedLeft ? 0.2 : 0.4), box.y + box.height / 2];
}

const dragCalls = async () =>
  (await app.pageCalls()).filter((call) => call.command === 'start_native_file_drag');

// Presses on the row and moves past the drag threshold, until the page has asked for the drag;
// gives the drag's call and the point pressed.
async function pressAndStart(box) {
  const at = pressPoint(box);
  const before = (await dragCalls()).length;
  await pointer(main, at);
  await x.xdotool('mousedown', '1');
  for (const step of [6, 14, 24]) await pointer(main, [at[0] + step, at[1] + step / 4]);
  const calls = await pollUntil('the page to start the drag', async () => {
    const all = await within(2000, 'a call to the page', dragCalls());
    return all.length > before && all;
  }, 10000);
  return { callId: calls.at(-1).callId, at };
}

// The page's answer to its drag call must reach it within 1 s of the drag's end (`ended`, the
// time of the release or the Escape), and the page must answer another command as soon.
async function answeredSoon(callId, ended, label) {
  const answer = await pollUntil(`the answer to the drag (${label})`, async () => {
    const calls = await within(2000, 'a call to the page', dragCalls());
    return calls.find((call) => call.callId === callId)?.answer;
  }, 10000);
  assert.deepEqual(answer, { ok: true, value: null }, label);
  const arrived = await app.page.evaluate((id) => performance.timeOrigin + window.__kavoProbe.answeredAt[id], callId);
  assert.ok(arrived - ended < 1000, `the drag (${label}) was answered ${Math.round(arrived - ended)} ms after it ended`);
  const status = await within(1000, `index_status after the drag (${label})`, app.invoke('index_status'));
  assert.equal(status.ok, true, label);
}

async function release() {
  await x.xdotool('mouseup', '1');
  return Date.now();
}

// The file a dropped text/uri-list names, as bytes.
function fileOfUriList(hex) {
  const text = Buffer.from(hex, 'hex').toString('latin1');
  const uri = text.split(/\r?\n/)[0];
  assert.ok(uri.startsWith('file:///'), `a file URI, not ${JSON.stringify(text)}`);
  const bytes = [];
  const rest = uri.slice('file://'.length);
  for (let i = 0; i < rest.length; i += 1) {
    if (rest[i] === '%') {
      bytes.push(parseInt(rest.slice(i + 1, i + 3), 16));
      i += 2;
    } else {
      bytes.push(rest.charCodeAt(i));
    }
  }
  return Buffer.from(bytes);
}

const fileBytes = (file) => Buffer.concat([Buffer.from(drive + '/'), file.name]);

for (const kind of ['qt', 'gtk', 'xlib']) {
  test(`each file dropped on the ${kind} target arrives as its own path, the page answering throughout`, async () => {
    const target = targets[kind];
    for (const file of FILES) {
      const label = `${file.word} on ${kind}`;
      target.clear();
      try {
        const { callId } = await pressAndStart(await rowFor(file.word));
        await pointer(target.window, [120, 100]);
        await pointer(target.window, [160, 120]);
        await target.next('over');
        const status = await within(2000, `index_status during the drag (${label})`, app.invoke('index_status'));
        assert.equal(status.ok, true, label);
        const ended = await release();
        const drop = await target.next('drop', 5000);
        assert.deepEqual(fileOfUriList(drop.slice('drop '.length)), fileBytes(file), label);
        await answeredSoon(callId, ended, label);
      } finally {
        await release();
      }
    }
  });
}

test('a release 300 ms after the pointer enters the target still delivers', async () => {
  const target = targets.xlib;
  target.clear();
  try {
    const { callId } = await pressAndStart(await rowFor('alpha'));
    const entered = Date.now();
    await pointer(target.window, [120, 100]);
    await new Promise((resolve) => setTimeout(resolve, 150));
    await pointer(target.window, [140, 110]);
    await new Promise((resolve) => setTimeout(resolve, entered + 300 - Date.now()));
    const ended = await release();
    const drop = await target.next('drop', 5000);
    assert.deepEqual(fileOfUriList(drop.slice('drop '.length)), fileBytes(FILES[0]));
    await answeredSoon(callId, ended, 'a late release');
  } finally {
    await release();
  }
});

// Each ends the drag after the press, pressed at `at`, and gives the time it ended.
const ENDINGS = [
  ['dropped on its own list', async (at) => {
    await pointer(main, [at[0] + 40, at[1] + 60]);
    await pointer(main, [at[0] + 60, at[1] + 80]);
    return release();
  }],
  ['cancelled with Escape over its own list', async (at) => {
    await pointer(main, [at[0] + 40, at[1] + 60]);
    await x.xdotool('key', 'Escape');
    return Date.now();
  }],
  // The bare desktop, left of the program's window and below the targets: no program takes it.
  ['dropped where no window is', async () => {
    await x.xdotool('mousemove', '100', '1100');
    await x.xdotool('mousemove', '120', '1110');
    return release();
  }],
];

test('a drag that ends on its own list, with Escape or where no window is answers at once', async () => {
  const row = await rowFor('bravo');
  for (const [how, end] of ENDINGS) {
    try {
      const { callId, at } = await pressAndStart(row);
      await answeredSoon(callId, await end(at), how);
    } finally {
      await release();
    }
  }
});
