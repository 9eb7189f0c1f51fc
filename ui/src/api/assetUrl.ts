/**
 * The URL under which the framework serves a local file to the page: the whole native path,
 * percent-encoded, as the path of the asset scheme.
 */
export function convertFileSrc(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}
