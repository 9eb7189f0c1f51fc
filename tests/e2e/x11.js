// A private X display with a window manager and a tray host, for tests of real windows.
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

export async function startDisplay() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1600x1200x24'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    server.on('exit', () => reject(new Error('Xvfb ended before it told its display')));
  });
  const display = `:${number}`;
  const env = { ...process.env, DISPLAY: display };
  const helpers = [
    spawn('openbox', [], { env, stdio: 'ignore' }),
    spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '64'], { env, stdio: 'ignore' }),
  ];
  return {
    display,
    xdotool: async (...args) => (await run('xdotool', args, { env })).stdout,
    async stop() {
      for (const child of [...helpers, server]) child.kill('SIGTERM');
    },
  };
}
