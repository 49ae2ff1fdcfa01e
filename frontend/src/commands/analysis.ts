// The analysis panel's modes, F0 and formant files, block search and the short-time spectrum.
import { pending } from './table';
import type { CommandTable } from './table';

export const analysisCommands = {
  analyzeNarrowSpectrogram: pending('analyzeNarrowSpectrogram'),
  analyzeWideSpectrogram: pending('analyzeWideSpectrogram'),
  analyzePower: pending('analyzePower'),
  analyzeFzero: pending('analyzeFzero'),
  analyzeFormant: pending('analyzeFormant'),
  toggleAnalysisVisibility: pending('toggleAnalysisVisibility'),
  showSTSpectrumDialog: pending('showSTSpectrumDialog'),
  exportFZeros: pending('exportFZeros'),
  importFZeros: pending('importFZeros'),
  exportFormants: pending('exportFormants'),
  importFormants: pending('importFormants'),
  searchBlockForward: pending('searchBlockForward'),
  searchBlockBackward: pending('searchBlockBackward'),
} satisfies Partial<CommandTable>;
