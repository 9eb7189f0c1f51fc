import { statSync } from 'node:fs';
import path from 'node:path';
import type { Rule } from 'eslint';

/**
 * What the files of each folder under src/ may import from, besides their own folder: folder name
 * to folder names, with '*' for every folder not named. Files directly in src/ are the root and
 * may import anything.
 */
export type FeatureEdges = Record<string, readonly string[]>;

interface Options {
  /** The absolute path of src/. */
  src: string;
  edges: FeatureEdges;
}

const isDirectory = (file: string) =>
  statSync(file, { throwIfNoEntry: false })?.isDirectory() ?? false;

/** The folder of src/ that holds the file, '' for the root's files, null outside src/. */
function folderOf(src: string, file: string): string | null {
  const relative = path.relative(src, file);
  if (relative === '' || relative.startsWith('..') || path.isAbsolute(relative)) return null;
  const [first, ...rest] = relative.split(path.sep);
  return rest.length > 0 || isDirectory(path.join(src, first)) ? first : '';
}

/** Reports a relative import that leaves a folder of src/ for one it may not use. */
export const featureEdges: Rule.RuleModule = {
  meta: {
    type: 'problem',
    docs: { description: 'keeps each folder of src/ to the folders it may import from' },
    schema: [
      {
        type: 'object',
        properties: {
          src: { type: 'string' },
          edges: {
            type: 'object',
            additionalProperties: { type: 'array', items: { type: 'string' } },
          },
        },
        required: ['src', 'edges'],
        additionalProperties: false,
      },
    ],
    messages: {
      reach: "src/{{from}} may not import from {{to}} ('{{specifier}}'); it may use {{allowed}}",
    },
  },
  create(context) {
    const { src, edges } = context.options[0] as Options;
    const from = folderOf(src, context.filename);
    if (!from) return {};
    const allowed = [from, ...(edges[from] ?? edges['*'] ?? [])];

    const check = (source: { value?: unknown } | null | undefined, node: Rule.Node) => {
      const specifier = source?.value;
      if (typeof specifier !== 'string' || !specifier.startsWith('.')) return;
      const to = folderOf(src, path.resolve(path.dirname(context.filename), specifier));
      if (to === null || allowed.includes(to)) return;
      context.report({
        node,
        messageId: 'reach',
        data: {
          from,
          to: to === '' ? 'the root' : `src/${to}`,
          specifier,
          allowed: allowed.map((folder) => `src/${folder}`).join(', '),
        },
      });
    };
    return {
      ImportDeclaration: (node) => check(node.source, node),
      ExportNamedDeclaration: (node) => check(node.source, node),
      ExportAllDeclaration: (node) => check(node.source, node),
      ImportExpression: (node) => check(node.source as { value?: unknown }, node),
    };
  },
};
