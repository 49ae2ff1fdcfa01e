import { describe, expect, it } from 'vitest';
import { baseNameOf, fileNameOf, folderOf, joinPath, shownPath, withExtension } from './paths';

describe('names derived from a path', () => {
  it.each([
    ['/home/u', 'a.wav', '/home/u/a.wav'],
    ['/', 'a.wav', '/a.wav'],
    ['/home/u/', 'a.wav', '/home/u/a.wav'],
    ['/home/u', '/data/b.wav', '/data/b.wav'],
  ])('joins %s and %s', (folder, name, want) => expect(joinPath(folder, name)).toBe(want));

  it('names the last element of a path', () => {
    expect(fileNameOf('/home/u/音声.wav')).toBe('音声.wav');
    expect(fileNameOf('/home/u/')).toBe('u');
    expect(fileNameOf('無題1')).toBe('無題1');
  });

  it.each([
    ['/home/u/a.wav', '/home/u', '/home/u/a.xk3', 'a'],
    ['/a.b/c.d.wav', '/a.b', '/a.b/c.d.xk3', 'c.d'],
    ['/home/u/noext', '/home/u', null, 'noext'],
    ['/x.wav', '/', '/x.xk3', 'x'],
    ['無題1', '', null, '無題1'],
  ])('%s', (path, folder, sibling, base) => {
    expect(folderOf(path)).toBe(folder);
    expect(withExtension(path, '.xk3')).toBe(sibling);
    expect(baseNameOf(path)).toBe(base);
  });
});

describe('paths shown to the user', () => {
  it('shows each escaped byte as a replacement character and keeps the rest', () => {
    expect(shownPath('/home/u/caf\u0000e9.wav')).toBe('/home/u/caf\uFFFD.wav');
    expect(shownPath('/raw\u0000ff\u0000fe/音声.wav')).toBe('/raw\uFFFD\uFFFD/音声.wav');
    expect(shownPath('/home/u/a.wav')).toBe('/home/u/a.wav');
  });
});
