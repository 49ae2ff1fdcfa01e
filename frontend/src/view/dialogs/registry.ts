// The component that draws each kind of page dialog. Every kind declared in the model must have
// one here (the type says so).
import type { Component } from 'svelte';
import type { PageDialogKind, PageDialogProps, PageDialogResult } from '../../model/pageDialogs.svelte';
import AboutDialog from './AboutDialog.svelte';
import DspFormDialog from './DspFormDialog.svelte';
import ExtractRegionDialog from './ExtractRegionDialog.svelte';
import MarkGroupsDialog from './MarkGroupsDialog.svelte';
import MarkPropertyDialog from './MarkPropertyDialog.svelte';
import NewAudioFileDialog from './NewAudioFileDialog.svelte';
import OptionsDialog from './OptionsDialog.svelte';
import RecordingDialog from './RecordingDialog.svelte';
import RegionDialog from './RegionDialog.svelte';
import SampleRateDialog from './SampleRateDialog.svelte';
import SaveQuestionDialog from './SaveQuestionDialog.svelte';

export type DialogComponent<K extends PageDialogKind> = Component<{
  props: PageDialogProps<K>;
  close: (result: PageDialogResult<K> | null) => void;
}>;

export const dialogComponents: { [K in PageDialogKind]: DialogComponent<K> } = {
  saveQuestion: SaveQuestionDialog,
  region: RegionDialog,
  dspForm: DspFormDialog,
  recording: RecordingDialog,
  markProperty: MarkPropertyDialog,
  markGroups: MarkGroupsDialog,
  extractRegion: ExtractRegionDialog,
  options: OptionsDialog,
  newAudioFile: NewAudioFileDialog,
  sampleRate: SampleRateDialog,
  about: AboutDialog,
};
