// A private X display with a window manager and, unless told otherwise, a tray host, for tests of
// real windows.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { spawnTied, stopAll } from './processes.js';

const run = promisify(execFile);

// The server picks a free display and tells it once it accepts clients. `tray: false` leaves the
// tray host out, as on a desktop without a system tray.
//
// -noreset: by default the server resets whenever its last client disconnects, closing every
// connection still being set up. The probes below come and go while openbox connects, so one
// leaving at that moment would take openbox's connection with it, and openbox would exit.
export async function startDisplay({ tray = true, deadlineMs = 60000 } = {}) {
  const server = spawnTied(
    'Xvfb',
    ['-displayfd', '3', '-nolisten', 'tcp', '-noreset', '-screen', '0', '1600x1200x24'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] },
  );
  let timer;
  let number;
  try {
    number = await new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error('Xvfb did not tell its display in time')), deadlineMs);
      let text = '';
      server.stdio[3].on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) resolve(text.trim());
      });
      server.on('error', reject);
      server.on('exit', () => reject(new Error('Xvfb ended before it told its display')));
    });
  } catch (error) {
    await stopAll([server]);
    throw error;
  } finally {
    clearTimeout(timer);
  }
  const display = `:${number}`;
  const env = { ...process.env, DISPLAY: display };
  const manager = spawnTied('openbox', [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let managerSaid = '';
  manager.stderr.on('data', (chunk) => (managerSaid = (managerSaid + chunk).slice(-2000)));
  const helpers = [manager];
  const xdotool = async (...args) => (await run('xdotool', args, { env })).stdout;
  // A client that maps its window while the window manager is still starting can be left
  // unexposed: wait until the manager has taken the screen (it then tells its desktops). A
  // manager that has ended will never take it: that fails at once, with what it said.
  const managedBy = Date.now() + deadlineMs;
  while (!(await xdotool('get_num_desktops').then(() => true, () => false))) {
    const ended = manager.exitCode !== null || manager.signalCode !== null;
    if (ended || Date.now() > managedBy) {
      await stopAll(helpers);
      await stopAll([server]);
      throw new Error(
        ended
          ? `the window manager ended (${manager.exitCode ?? manager.signalCode}) before it took the screen: ${managerSaid.trim()}`
          : 'the window manager did not start in time',
      );
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  if (tray)
    helpers.push(
      spawnTied('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '64'], {
        env,
        stdio: 'ignore',
      }),
    );
  return {
    display,
    xdotool,
    async stop() {
      await stopAll(helpers);
      await stopAll([server]);
    },
  };
}
