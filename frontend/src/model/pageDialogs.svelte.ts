// Dialogs the page draws itself (the save question, new file, options, signal processing, ...):
// one open at a time; a command awaits the answer, null when the dialog was cancelled.
// Each dialog's props and answer are declared here; the view draws a component per kind.
import type { AppInfo, Mark, MarkGroup, SettingKind } from '../api/records';
import type { NewAudioFile, RateConversion } from './audioFormats';
import type { ExtractPlan } from './extraction';
import type { Form, FormValues } from './formFields';
import type { RecordingControl, RecordingSession } from './recording.svelte';
import type { Settings } from './settings';

export type SaveAnswer = 'save' | 'discard' | 'cancel';

// What the mark property dialog changes; a field left out stays as it is.
export type MarkChanges = Partial<Pick<Mark, 'frame' | 'lenFrm' | 'label' | 'groupID' | 'isLocked'>>;

export interface PageDialogMap {
  // "警告" with "キャンセル", "保存しない" and "保存する".
  saveQuestion: { props: { message: string }; result: SaveAnswer };
  // "指定範囲を選択" and "指定範囲を表示": a range of the file typed in seconds or frames.
  region: { props: RegionProps; result: { start: number; end: number } };
  // A signal processing dialog: the form's fields, answered with their checked values.
  dspForm: { props: { form: Form }; result: FormValues };
  // "録音": drawn from the session, its buttons forwarded to the control; closes by itself.
  recording: { props: { session: RecordingSession; control: RecordingControl }; result: 'closed' };
  // "マークのプロパティ": label, group, lock and place of the selected marks (place and label of one).
  markProperty: {
    props: { marks: Mark[]; groups: MarkGroup[]; sampleRate: number; frameCount: number; taken: (pan: number, frame: number) => boolean };
    result: MarkChanges;
  };
  // "カラー別表示設定": the groups' names, colours and visibility.
  markGroups: { props: { groups: MarkGroup[] }; result: MarkGroup[] };
  // "波形切り出し": how to cut the file by its marks and where the pieces go. The dialog asks for
  // a folder and lists one through the two functions.
  extractRegion: {
    props: {
      marks: Mark[];
      frameCount: number;
      sampleRate: number;
      prefix: string;
      folder: string;
      chooseFolder: () => Promise<string>;
      namesIn: (folder: string) => Promise<Set<string> | null>;
    };
    result: ExtractPlan;
  };
  // "オプション": the settings edited on the pages built from the back end's table.
  options: { props: { table: SettingKind[]; settings: Settings }; result: Settings };
  // "新規音源ファイル": sample bits, sampling rate and channels of an empty file.
  newAudioFile: { props: Record<string, never>; result: NewAudioFile };
  // The sampling-rate conversion of the current file.
  sampleRate: { props: { name: string; currentRate: number }; result: RateConversion };
  // "Norvane Kelmiro 9 について".
  about: { props: { info: AppInfo }; result: true };
}

export interface RegionProps {
  title: string;
  // Frames, [start, end) within 0 … frameCount.
  start: number;
  end: number;
  frameCount: number;
  sampleRate: number;
}

export type PageDialogKind = keyof PageDialogMap;
export type PageDialogProps<K extends PageDialogKind> = PageDialogMap[K]['props'];
export type PageDialogResult<K extends PageDialogKind> = PageDialogMap[K]['result'];

export interface OpenPageDialog<K extends PageDialogKind = PageDialogKind> {
  kind: K;
  props: PageDialogProps<K>;
  close: (result: PageDialogResult<K> | null) => void;
}

export class PageDialogs {
  open = $state.raw<OpenPageDialog | null>(null);

  // Shows a dialog and resolves with its answer. A second dialog while one is open is refused
  // (null at once): the commands ask the back end first whether any dialog is up.
  show<K extends PageDialogKind>(kind: K, props: PageDialogProps<K>): Promise<PageDialogResult<K> | null> {
    if (this.open) return Promise.resolve(null);
    return new Promise((resolve) => {
      const dialog = {
        kind,
        props,
        close: (result: PageDialogResult<K> | null) => {
          if (this.open !== dialog) return;
          this.open = null;
          resolve(result);
        },
      } as unknown as OpenPageDialog;
      this.open = dialog;
    });
  }
}
