// What a drop onto the window holds: the audio files to open (names ending in ".wav"), the one
// mark file to read for them (the first whose extension is a mark file's, or that has none; the
// later ones are left), and the files that are neither.

export const MARK_FILE_EXTENSIONS = ['.xk3', '.xk2', '.xmk', '.mrk', '.lbl', '.txt'];

function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? '' : name.slice(dot).toLowerCase();
}

export function isAudioName(name: string): boolean {
  return extensionOf(name) === '.wav';
}

export function isMarkFileName(name: string): boolean {
  const ext = extensionOf(name);
  return ext === '' || MARK_FILE_EXTENSIONS.includes(ext);
}

export interface DropPlan<F> {
  audio: F[];
  markFile: F | null;
  // Neither audio nor a mark file.
  refused: F[];
}

export function planDrop<F extends { name: string }>(files: readonly F[]): DropPlan<F> {
  const plan: DropPlan<F> = { audio: [], markFile: null, refused: [] };
  for (const file of files) {
    if (isAudioName(file.name)) plan.audio.push(file);
    else if (!isMarkFileName(file.name)) plan.refused.push(file);
    else plan.markFile ??= file;
  }
  return plan;
}
