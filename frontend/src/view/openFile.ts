// Opening audio files: the file dialog, then the back end's registry.
import { AddAnalysis, GetNumOfFrames, ShowOpenFileDialog } from '../api/operations';
import type { FileFilter } from '../api/records';
import { AudioTab } from './audioTab.svelte';

export const OPEN_AUDIO_TITLE = '音源ファイルを開く';
export const AUDIO_FILTERS: FileFilter[] = [{ DisplayName: 'Wave (*.wav)', Pattern: '*.wav' }];

// The path the user picked; empty when cancelled.
export async function chooseAudioFile(): Promise<string> {
  return ShowOpenFileDialog(OPEN_AUDIO_TITLE, AUDIO_FILTERS);
}

// Opens one file; null when the back end refused it (it has told the user why already).
export async function openAudio(path: string): Promise<AudioTab | null> {
  try {
    const format = await AddAnalysis(path);
    const frames = await GetNumOfFrames(path);
    return new AudioTab(path, format, frames);
  } catch (error) {
    console.error(error);
    return null;
  }
}
