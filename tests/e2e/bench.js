// What the benchmarks share: the median of a run's figures and the machine's load beside them.
import os from 'node:os';

/** The middle value (the upper one of an even count). */
export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** The 1, 5 and 15 minute load averages, as "1.23 4.56 7.89". */
export const load = () =>
  os
    .loadavg()
    .map((value) => value.toFixed(2))
    .join(' ');
