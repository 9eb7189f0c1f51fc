import { afterEach, describe, expect, it, vi } from 'vitest';
import { copyToClipboard } from './clipboard';

function stubClipboard(writeText?: (text: string) => Promise<void>) {
  Object.defineProperty(navigator, 'clipboard', {
    configurable: true,
    value: writeText ? { writeText } : undefined,
  });
}

function stubCopyCommand(result: boolean) {
  const copied: string[] = [];
  document.execCommand = vi.fn(() => {
    copied.push(document.querySelector('textarea')?.value ?? '');
    return result;
  });
  return copied;
}

afterEach(() => stubClipboard(undefined));

describe('copyToClipboard', () => {
  it('writes through the clipboard interface when it accepts', async () => {
    const writeText = vi.fn(async () => {});
    stubClipboard(writeText);
    const copied = stubCopyCommand(true);
    await copyToClipboard('C:\\a.txt');
    expect(writeText).toHaveBeenCalledWith('C:\\a.txt');
    expect(copied).toEqual([]);
  });

  it.each([
    ['the interface refuses', () => stubClipboard(async () => Promise.reject(new Error('denied')))],
    ['there is no interface', () => stubClipboard(undefined)],
  ])(
    'falls back to the copy command of a selected hidden text area when %s',
    async (_case, stub) => {
      stub();
      const copied = stubCopyCommand(true);
      await copyToClipboard('C:\\b.txt');
      expect(copied).toEqual(['C:\\b.txt']);
      expect(document.querySelector('textarea')).toBeNull();
    },
  );

  it('fails with its own words when the copy command also fails', async () => {
    stubClipboard(async () => Promise.reject(new Error('denied')));
    stubCopyCommand(false);
    await expect(copyToClipboard('x')).rejects.toThrow('Clipboard copy failed.');
    expect(document.querySelector('textarea')).toBeNull();
  });
});
