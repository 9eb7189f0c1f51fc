// @vitest-environment node
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { RuleTester } from 'eslint';
import tseslint from 'typescript-eslint';
import { afterAll, describe, it } from 'vitest';
import { featureEdges } from './featureEdges';

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

// A src/ with the folders the cases name; a bare name that is no folder is a root file.
const src = mkdtempSync(path.join(tmpdir(), 'feature-edges-'));
for (const folder of ['api', 'common', 'search', 'results', 'settings']) {
  mkdirSync(path.join(src, folder));
}
afterAll(() => rmSync(src, { recursive: true, force: true }));

const options = [
  { src, edges: { '*': ['api', 'common'], common: ['api'], api: [], settings: ['results'] } },
];
const at = (file: string, code: string) => ({ filename: path.join(src, file), code, options });
const reaching = (file: string, code: string, to: string) => ({
  ...at(file, code),
  errors: [{ message: new RegExp(`may not import from ${to} `) }],
});

new RuleTester({ languageOptions: { parser: tseslint.parser } }).run(
  'feature-edges',
  featureEdges,
  {
    valid: [
      at('search/SearchView.tsx', "import { invoke } from '../api';"),
      at('search/SearchView.tsx', "import { Dialog } from '../common/Dialog';"),
      at('search/deep/Part.tsx', "import { fields } from '../fields';"),
      at('search/deep/Part.tsx', "import { invoke } from '../../api/index';"),
      at('search/SearchView.tsx', "import React from 'react';"),
      at('settings/SettingsView.tsx', "import { format } from '../results/format';"),
      at('common/Dialog.tsx', "import type { Answer } from '../api/commands';"),
      at('App.tsx', "import { SearchView } from './search/SearchView';"),
      at('main.tsx', "import { App } from './App';"),
      at('search/search.test.ts', "vi.mock('../results/format');"),
    ],
    invalid: [
      reaching('search/SearchView.tsx', "import { row } from '../results/rows';", 'src/results'),
      reaching('search/deep/Part.tsx', "import type { Row } from '../../results';", 'src/results'),
      reaching('search/SearchView.tsx', "export { row } from '../results/rows';", 'src/results'),
      reaching('search/SearchView.tsx', "export * from '../results/rows';", 'src/results'),
      reaching('search/SearchView.tsx', "const rows = import('../results/rows');", 'src/results'),
      reaching('search/SearchView.tsx', "import { App } from '../App';", 'the root'),
      reaching('common/Dialog.tsx', "import { fields } from '../search/fields';", 'src/search'),
      reaching('api/index.ts', "import { Dialog } from '../common/Dialog';", 'src/common'),
      reaching(
        'settings/SettingsView.tsx',
        "import { fields } from '../search/fields';",
        'src/search',
      ),
    ],
  },
);
