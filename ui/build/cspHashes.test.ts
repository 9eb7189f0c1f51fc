import { describe, expect, it } from 'vitest';
import { inlineHashes } from './cspHashes';

// Expected values computed with `openssl dgst -sha256 -binary | base64`.
const ALERT = "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='";
const MULTILINE_UTF8 = "'sha256-cvYhtk6AiQARH5ymsPyy8+c0z+DZpPSp+8l6d3UJlfs='";
const RED = "'sha256-FcQqt3aNlV7AZnGV4zkQRVeCeJOxbMPnQSx258L803E='";

describe('inlineHashes', () => {
  it.each([
    ['one inline script', '<script>alert(1)</script>', [ALERT], []],
    [
      'the text exactly as written, whitespace and non-ASCII included',
      '<script>\n  var a = "é";\n</script>',
      [MULTILINE_UTF8],
      [],
    ],
    [
      'scripts with a src skipped, inline ones in order',
      '<script type="module" crossorigin src="/assets/a.js"></script><SCRIPT>alert(1)</SCRIPT>' +
        '<script type="text/javascript">\n  var a = "é";\n</script>',
      [ALERT, MULTILINE_UTF8],
      [],
    ],
    ['an inline style element', '<style media="all">body{color:red}</style>', [], [RED]],
    ['a linked style sheet needs none', '<link rel="stylesheet" href="/assets/a.css">', [], []],
  ])('%s', (_name, html, scripts, styles) => {
    expect(inlineHashes(html)).toEqual({ 'script-src': scripts, 'style-src': styles });
  });
});
