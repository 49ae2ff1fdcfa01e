// The folder the file dialogs showed last in this page, where the next one without a default
// folder starts.
let folder = '';

export function lastFolder(): string {
  return folder;
}

export function rememberFolder(path: string): void {
  folder = path;
}
