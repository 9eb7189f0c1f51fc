import { describe, expect, it } from 'vitest';
import { convertFileSrc } from './assetUrl';

describe('convertFileSrc', () => {
  it.each([
    ['/home/ana/a.png', 'asset://localhost/%2Fhome%2Fana%2Fa.png'],
    [
      'C:\\Users\\Ana\\My Pictures\\a b.jpg',
      'asset://localhost/C%3A%5CUsers%5CAna%5CMy%20Pictures%5Ca%20b.jpg',
    ],
    // Characters that would otherwise end the path or start a query or fragment.
    ['/tmp/100%#1?.png', 'asset://localhost/%2Ftmp%2F100%25%231%3F.png'],
    ['/srv/été/日本.pdf', 'asset://localhost/%2Fsrv%2F%C3%A9t%C3%A9%2F%E6%97%A5%E6%9C%AC.pdf'],
    ['\\\\server\\share\\v.mp4', 'asset://localhost/%5C%5Cserver%5Cshare%5Cv.mp4'],
  ])('%s', (path, url) => {
    expect(convertFileSrc(path)).toBe(url);
  });
});
