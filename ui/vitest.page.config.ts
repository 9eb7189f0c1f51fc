import { defineConfig } from 'vitest/config';

// The page tests: the built page in a real browser (see tests/page/harness.ts).
export default defineConfig({
  test: {
    include: ['tests/page/**/*.test.ts'],
    environment: 'node',
    testTimeout: 30000,
    hookTimeout: 60000,
    fileParallelism: false,
  },
});
