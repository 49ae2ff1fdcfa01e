// The view of the current file: selection, zoom, scrolling, channels and jumps.
import { pending } from './table';
import type { CommandTable } from './table';

export const viewCommands = {
  selectAllSamples: pending('selectAllSamples'),
  selectViewRegion: pending('selectViewRegion'),
  showSelectedRegionDialog: pending('showSelectedRegionDialog'),
  zoomin: pending('zoomin'),
  zoomout: pending('zoomout'),
  zoomOutToFit: pending('zoomOutToFit'),
  showRegionDialog: pending('showRegionDialog'),
  panningLeft: pending('panningLeft'),
  panningRight: pending('panningRight'),
  panningCenter: pending('panningCenter'),
  jumpToHead: pending('jumpToHead'),
  jumpToTail: pending('jumpToTail'),
} satisfies Partial<CommandTable>;
