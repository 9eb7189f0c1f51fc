// Processes a test starts, tied to the test's own: the kernel kills them when it ends, however it
// ends (a failure, an abort, a timeout's kill), so that no test leaves one behind.
import { spawn } from 'node:child_process';

export function spawnTied(command, args, options) {
  return spawn('setpriv', ['--pdeathsig', 'KILL', '--', command, ...args], options);
}

// Asks each process to end, and kills those still running after the grace period.
export async function stopAll(children, graceMs = 5000) {
  const running = children.filter((child) => child.exitCode === null && child.signalCode === null);
  const ended = running.map((child) => new Promise((resolve) => child.once('exit', resolve)));
  for (const child of running) child.kill('SIGTERM');
  let timer;
  const grace = new Promise((resolve) => (timer = setTimeout(resolve, graceMs)));
  await Promise.race([Promise.all(ended), grace]);
  clearTimeout(timer);
  for (const child of running) if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  await Promise.all(ended);
}
