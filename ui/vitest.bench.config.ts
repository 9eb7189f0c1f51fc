import { defineConfig } from 'vitest/config';

// The page benchmarks: the built page in a real browser, timed (see tests/bench).
export default defineConfig({
  test: {
    include: ['tests/bench/**/*.bench.test.ts'],
    environment: 'node',
    testTimeout: 300000,
    hookTimeout: 60000,
    fileParallelism: false,
  },
});
