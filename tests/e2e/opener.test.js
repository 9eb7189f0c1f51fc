// Opens through an xdg-open that runs the viewer in the foreground, as it does in a plain X11
// session without gio: the commands answer within 2 s and the page is answered meanwhile, and a
// failure the opener reports at once is still the command's.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before, test } from 'node:test';
import { pollUntil, startApp } from './app.js';

const ANSWER_MS = 2000;

// The test's own xdg-open: it records its pid and argument, then, unless told to fail, stays as
// long as a viewer the user keeps open. The program's PATH holds nothing else (setpriv starts
// the program), so neither gio nor a D-Bus client is found.
const FAKE_OPENER = `#!/bin/sh
printf '%s %s\\n' "$$" "$1" >> "$KAVO_TEST_OPENER_LOG"
if [ -e "$KAVO_TEST_OPENER_FAILS" ]; then
  echo "xdg-open: no method available for opening '$1'" >&2
  exit 3
fi
exec /bin/sleep 30
`;

let bin;
let app;
let log;
let fails;

before(async () => {
  bin = mkdtempSync(path.join(os.tmpdir(), 'kavo-opener-'));
  log = path.join(bin, 'calls.log');
  fails = path.join(bin, 'fail');
  writeFileSync(path.join(bin, 'xdg-open'), FAKE_OPENER);
  chmodSync(path.join(bin, 'xdg-open'), 0o755);
  symlinkSync('/usr/bin/setpriv', path.join(bin, 'setpriv'));
  app = await startApp(
    { PATH: bin, KAVO_TEST_OPENER_LOG: log, KAVO_TEST_OPENER_FAILS: fails },
    {
      prepare: (home) => {
        writeFileSync(path.join(home.root, 'drive', 'notes.txt'), 'notes\n');
        writeFileSync(path.join(home.root, 'drive', 'photo.png'), 'not really\n');
      },
    },
  );
});

// The openers each test left running, as [pid, argument].
const openerCalls = () =>
  existsSync(log)
    ? readFileSync(log, 'utf8')
        .split('\n')
        .filter(Boolean)
        .map((line) => [Number(line.slice(0, line.indexOf(' '))), line.slice(line.indexOf(' ') + 1)])
    : [];

function killOpeners() {
  for (const [pid] of openerCalls()) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // Ended already.
    }
  }
  rmSync(log, { force: true });
  rmSync(fails, { force: true });
}

afterEach(killOpeners);

after(async () => {
  killOpeners();
  await app?.stop();
  if (bin) rmSync(bin, { recursive: true, force: true });
});

// Sends the calls together from the page and answers each with the time it took, in ms.
const callTogether = (calls) =>
  app.page.evaluate(
    (calls) =>
      new Promise((resolve) => {
        const probe = window.__kavoProbe;
        const ids = calls.map(() => probe.nextId++);
        const answers = [];
        let left = calls.length;
        const started = performance.now();
        const onAnswer = (callId, ok, payload) => {
          const at = ids.indexOf(callId);
          if (at < 0) return;
          answers[at] = { ok, value: JSON.parse(payload), ms: performance.now() - started };
          left -= 1;
          if (left > 0) return;
          probe.kavo.answered.disconnect(onAnswer);
          resolve(answers);
        };
        probe.kavo.answered.connect(onAnswer);
        calls.forEach(([command, args], at) => probe.kavo.invoke(ids[at], command, JSON.stringify(args)));
      }),
    calls,
  );

// The program's children that have ended and that nobody reaped.
function zombieChildren(pid) {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .filter((name) => {
      try {
        const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
        const [state, parent] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        return state === 'Z' && Number(parent) === pid;
      } catch {
        return false;
      }
    });
}

const drive = () => path.join(app.home.root, 'drive');

for (const { name, launches, opened } of [
  {
    name: 'two opens at once',
    launches: [
      ['open_file', { path: 'C:\\notes.txt' }],
      ['open_file', { path: 'C:\\photo.png' }],
    ],
    opened: () => [path.join(drive(), 'notes.txt'), path.join(drive(), 'photo.png')],
  },
  // Without a file manager on D-Bus, its folder opens.
  { name: 'a reveal', launches: [['reveal_in_folder', { path: 'C:\\notes.txt' }]], opened: () => [drive()] },
  {
    name: 'a link',
    launches: [['open_external_url', { url: 'https://example.com/kavo' }]],
    opened: () => ['https://example.com/kavo'],
  },
]) {
  test(`${name}: answered within ${ANSWER_MS} ms while the opener stays, the page answered meanwhile`, async () => {
    const answers = await callTogether([...launches, ['index_status', {}]]);
    const status = answers.pop();
    for (const [at, answer] of answers.entries()) {
      assert.deepEqual({ ok: answer.ok, value: answer.value }, { ok: true, value: null }, launches[at][0]);
      assert.ok(answer.ms < ANSWER_MS, `${launches[at][0]} answered after ${Math.round(answer.ms)} ms`);
      assert.ok(status.ms < answer.ms, `index_status answered after ${Math.round(status.ms)} ms, the launch after ${Math.round(answer.ms)} ms`);
    }
    assert.equal(status.ok, true);
    const calls = openerCalls();
    assert.deepEqual(calls.map(([, argument]) => argument).sort(), opened().sort());
    // Still running: the viewer the user has open.
    for (const [pid] of calls) assert.doesNotThrow(() => process.kill(pid, 0), `opener ${pid} ended`);
    killOpeners();
    await pollUntil('the ended openers reaped', async () => zombieChildren(app.child.pid).length === 0, 10000);
  });
}

test('an opener that fails at once fails the command with its message', async () => {
  writeFileSync(fails, '');
  const [opened, shown] = await callTogether([
    ['open_file', { path: 'C:\\notes.txt' }],
    ['reveal_in_folder', { path: 'C:\\notes.txt' }],
  ]);
  assert.deepEqual(
    { ok: opened.ok, value: opened.value },
    { ok: false, value: `Failed to open file: xdg-open: no method available for opening '${path.join(drive(), 'notes.txt')}'` },
  );
  assert.deepEqual(
    { ok: shown.ok, value: shown.value },
    { ok: false, value: `Failed to reveal file in folder: xdg-open: no method available for opening '${drive()}'` },
  );
  assert.ok(opened.ms < ANSWER_MS && shown.ms < ANSWER_MS, `answered after ${Math.round(opened.ms)} and ${Math.round(shown.ms)} ms`);
  assert.deepEqual(app.pageErrors, [], 'the page logged errors');
});
