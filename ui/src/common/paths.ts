// Windows paths as text: the page never touches the file system itself.

/** The text after the last backslash (forward slashes read as backslashes), or the whole path. */
export function fileNameOfPath(path: string): string {
  const trimmed = path.trim().replace(/\//g, '\\');
  const slash = trimmed.lastIndexOf('\\');
  if (slash < 0 || slash === trimmed.length - 1) return trimmed;
  return trimmed.slice(slash + 1);
}

export function extensionOfPath(path: string): string {
  const name = fileNameOfPath(path);
  const dot = name.lastIndexOf('.');
  if (dot <= 0 || dot === name.length - 1) return '';
  return name
    .slice(dot + 1)
    .trim()
    .toLowerCase();
}
