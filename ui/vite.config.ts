import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';
import { cspHashes } from './build/cspHashes.ts';
import { pageOutDir } from './build/outDir.ts';

export default defineConfig({
  plugins: [react(), cspHashes()],
  server: { port: 1420, strictPort: true },
  build: {
    // Qt 6.4's web engine.
    target: 'chrome102',
    outDir: pageOutDir,
    emptyOutDir: true,
    // Chromium 102 preloads modules natively.
    modulePreload: { polyfill: false },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}', 'build/**/*.test.ts'],
    setupFiles: ['src/api/testSetup.ts'],
    restoreMocks: true,
  },
});
