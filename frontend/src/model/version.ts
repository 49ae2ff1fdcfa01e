// Whether the maker has published a newer version than this one. Versions are "major.minor.patch";
// the major number is not compared (a new major version is another product), so a published
// version is newer when its minor number is greater, or equal with a greater patch number.

function minorAndPatch(version: string): [number, number] | null {
  const match = /^\s*\d+\.(\d+)\.(\d+)\s*$/.exec(version);
  return match ? [Number(match[1]), Number(match[2])] : null;
}

export function isNewerVersion(published: string, current: string): boolean {
  const p = minorAndPatch(published);
  const c = minorAndPatch(current);
  if (!p || !c) return false;
  return p[0] > c[0] || (p[0] === c[0] && p[1] > c[1]);
}

// Only a web page may be opened from the version record: it comes from the network.
export function isWebAddress(url: string): boolean {
  try {
    const { protocol } = new URL(url);
    return protocol === 'https:' || protocol === 'http:';
  } catch {
    return false;
  }
}
