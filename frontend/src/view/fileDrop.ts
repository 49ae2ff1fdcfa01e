// Files dragged from outside onto the window: while they hover, the lanes show where they would
// open; on the drop they go to the drop command with the lane under the pointer (the first lane
// on the home screen, or when dropped outside every lane).
import type { Context } from '../commands/context';
import { logError } from '../commands/context';
import { dropFiles } from '../commands/drops';
import type { DragState } from './dragState.svelte';
import { dropTargetAt } from './dragState.svelte';

const carriesFiles = (event: DragEvent) => event.dataTransfer?.types.includes('Files') ?? false;

export function installFileDrop(ctx: Context, drag: DragState): () => void {
  // dragenter and dragleave come for every element crossed; the count tells when the files left.
  let depth = 0;
  const enter = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    depth++;
    drag.files = true;
  };
  const leave = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    if (--depth <= 0) {
      depth = 0;
      drag.end();
    }
  };
  const over = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer!.dropEffect = 'copy';
    drag.files = true;
    drag.target = dropTargetAt(event.clientX, event.clientY);
  };
  const drop = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const lane = dropTargetAt(event.clientX, event.clientY)?.lane ?? 0;
    depth = 0;
    drag.end();
    const files = Array.from(event.dataTransfer!.files, (file) => ({ name: file.name, blob: file }));
    dropFiles(ctx, files, lane).catch(logError);
  };
  window.addEventListener('dragenter', enter);
  window.addEventListener('dragleave', leave);
  window.addEventListener('dragover', over);
  window.addEventListener('drop', drop);
  return () => {
    window.removeEventListener('dragenter', enter);
    window.removeEventListener('dragleave', leave);
    window.removeEventListener('dragover', over);
    window.removeEventListener('drop', drop);
  };
}
