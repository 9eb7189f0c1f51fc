import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import tseslint from 'typescript-eslint';
import { featureEdges, type FeatureEdges } from './build/featureEdges.ts';

const src = path.join(path.dirname(fileURLToPath(import.meta.url)), 'src');

// The page's import edges. Every feature folder under src/ uses the typed interface (api), the
// kit that several features share (common) and its own files, never another feature's: what two
// features need goes to common. The kit builds on the interface alone; the interface on nothing.
// The root (the files directly in src/) composes the features and imports any of them.
const FEATURE_EDGES: FeatureEdges = {
  '*': ['api', 'common'],
  common: ['api'],
  api: [],
  // The Search view lists, filters and sorts the result rows.
  search: ['api', 'common', 'results'],
  // The frame's header carries the theme-mode toggle, and its preferences the chosen preset.
  shell: ['api', 'common', 'themes'],
};

export default defineConfig(
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    // As the compiler sees it: leaving out some keys by taking the rest is no unused variable.
    rules: { '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }] },
  },
  {
    files: ['src/**/*.{ts,tsx}'],
    // The classic hooks rules only: the compiler-era ones (refs read during render, state set in
    // effects) flag the page's latest-value refs and reset effects, which would need rewrites.
    plugins: { 'react-hooks': { rules: reactHooks.rules } },
    rules: { 'react-hooks/rules-of-hooks': 'error', 'react-hooks/exhaustive-deps': 'error' },
    languageOptions: { globals: globals.browser },
  },
  {
    files: ['src/**/*.{ts,tsx}'],
    plugins: { page: { rules: { 'feature-edges': featureEdges } } },
    rules: { 'page/feature-edges': ['error', { src, edges: FEATURE_EDGES }] },
  },
  {
    // Injected into the page before its scripts.
    files: ['tests/page/fakeChannel.js'],
    languageOptions: { globals: globals.browser },
  },
);
