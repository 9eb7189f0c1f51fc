import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Plugin } from 'vite';

export const CSP_HASHES_FILE = 'csp-hashes.json';

export interface InlineHashes {
  'script-src': string[];
  'style-src': string[];
}

function hashSource(text: string): string {
  return `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

/**
 * The CSP hash sources of the inline scripts and style elements of a page, each over the
 * element's text exactly as written. Scripts with a src are loaded from files and need none.
 */
export function inlineHashes(html: string): InlineHashes {
  const scripts = [...html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)]
    .filter(([, attributes]) => !/\bsrc\s*=/i.test(attributes))
    .map(([, , text]) => hashSource(text));
  const styles = [...html.matchAll(/<style\b[^>]*>([\s\S]*?)<\/style>/gi)].map(([, text]) =>
    hashSource(text),
  );
  return { 'script-src': scripts, 'style-src': styles };
}

/** Writes the hashes of the built index.html's inline elements beside it, for the CSP. */
export function cspHashes(): Plugin {
  return {
    name: 'kavo-csp-hashes',
    apply: 'build',
    writeBundle(options) {
      const dir = options.dir!;
      const html = readFileSync(join(dir, 'index.html'), 'utf8');
      writeFileSync(join(dir, CSP_HASHES_FILE), `${JSON.stringify(inlineHashes(html), null, 2)}\n`);
    },
  };
}
