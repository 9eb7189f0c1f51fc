// Processes a test starts, tied to the test's own: the kernel kills them when it ends, however it
// ends (a failure, an abort, a timeout's kill), so that no test leaves one behind.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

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

// The argument lists of the processes below `pid`, read from /proc.
export function descendantArguments(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // The fields after the parenthesised name: state, then the parent's id.
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // Ended meanwhile.
    }
  }
  const found = [];
  const queue = [...(children.get(pid) ?? [])];
  while (queue.length > 0) {
    const next = queue.shift();
    queue.push(...(children.get(next) ?? []));
    try {
      found.push(readFileSync(`/proc/${next}/cmdline`, 'utf8').split('\0').filter(Boolean));
    } catch {
      // Ended meanwhile.
    }
  }
  return found;
}
