import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ui = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

/**
 * Where the production build goes and where the page tests find it: KAVO_UI_OUT when set (CMake
 * passes its build tree's folder), else the checkout's build/page. Never inside ui/, so that
 * build trees do not share one output.
 */
export const pageOutDir = path.resolve(process.env.KAVO_UI_OUT ?? path.join(ui, '../build/page'));
