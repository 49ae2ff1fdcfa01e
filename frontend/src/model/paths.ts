// Paths as the back end gives them (absolute, "/" between folders), and the names the view
// derives from them. A byte of a file name that is not UTF-8 comes as a NUL and two hex digits
// (the back end's text form of paths): the path keeps it as it is, and only the text shown to
// the user replaces it.

export function joinPath(folder: string, name: string): string {
  if (name.startsWith('/')) return name;
  if (folder === '') return name;
  return folder.endsWith('/') ? folder + name : `${folder}/${name}`;
}

export function fileNameOf(path: string): string {
  const trimmed = path.replace(/\/+$/, '');
  return trimmed.slice(trimmed.lastIndexOf('/') + 1);
}

// The folder of a path without its last "/"; "" for a bare name, "/" for a file at the root.
export function folderOf(path: string): string {
  const slash = path.lastIndexOf('/');
  if (slash < 0) return '';
  return slash === 0 ? '/' : path.slice(0, slash);
}

// The path with `ext` (".xk3") in place of its extension; null when the name has no dot.
export function withExtension(path: string, ext: string): string | null {
  const name = fileNameOf(path);
  const dot = name.lastIndexOf('.');
  if (dot < 0) return null;
  return path.slice(0, path.length - name.length + dot) + ext;
}

// The file name without its extension.
export function baseNameOf(path: string): string {
  const name = fileNameOf(path);
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// A path or name as the user reads it: each byte that is not UTF-8 shown as U+FFFD.
export function shownPath(path: string): string {
  return path.replace(/\0[0-9a-f]{2}/g, '\uFFFD');
}
