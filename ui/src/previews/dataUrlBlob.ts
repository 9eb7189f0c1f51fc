/**
 * The bytes of a base64 data URL as a Blob of the URL's media type; null for any other text.
 * Run in a worker: a preview's data URL holds up to 28 MB of text.
 */
export function blobOfDataUrl(dataUrl: string): Blob | null {
  const comma = dataUrl.indexOf(',');
  if (!dataUrl.startsWith('data:') || comma < 0) return null;
  const header = dataUrl.slice('data:'.length, comma);
  if (!header.endsWith(';base64')) return null;
  let binary: string;
  try {
    binary = atob(dataUrl.slice(comma + 1));
  } catch {
    return null;
  }
  const bytes = new Uint8Array(binary.length);
  for (let at = 0; at < binary.length; at += 1) bytes[at] = binary.charCodeAt(at);
  return new Blob([bytes], { type: header.slice(0, -';base64'.length) });
}
