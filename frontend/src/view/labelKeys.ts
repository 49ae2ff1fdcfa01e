// Keys in the page's own text fields for marks (label editors, the label search).

// Keys typed into a field belong to it; only function keys still reach the menus.
export function keepKeys(event: KeyboardEvent): void {
  if (!/^F\d+$/.test(event.key)) event.stopPropagation();
}

// A label editor's keys: Enter confirms the label (not the Enter that ends an input method's
// conversion), Escape drops the change.
export function labelEditorKey(
  event: KeyboardEvent & { currentTarget: HTMLInputElement },
  commit: (text: string) => void,
  cancel: () => void,
): void {
  keepKeys(event);
  if (event.isComposing) return;
  if (event.key === 'Enter') {
    event.preventDefault();
    commit(event.currentTarget.value);
  } else if (event.key === 'Escape') {
    event.preventDefault();
    cancel();
  }
}
