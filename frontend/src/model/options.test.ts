import { describe, expect, it } from 'vitest';
import type { SettingField, SettingKind } from '../api/records';
import { FORMANT_CACHE_FIELDS, FZERO_CACHE_FIELDS, cachesToClear, changedKinds, draftsOf, parseDraft, settingsOf } from './options';
import { SETTING_NAMES } from './settings';
import { settingsFixture } from './settingsFixture';

describe('which caches an option change empties', () => {
  const change = (kind: 'fzero' | 'formant', key: string, value: unknown) => {
    const after = settingsFixture();
    (after[kind] as unknown as Record<string, unknown>)[key] = value;
    return cachesToClear(settingsFixture(), after);
  };

  it.each([
    ['fzero', 'anaMinHz', 70, { fzero: true, formant: false }],
    ['fzero', 'anaMaxHz', 500, { fzero: true, formant: false }],
    ['fzero', 'shiftMSec', 5, { fzero: true, formant: false }],
    ['fzero', 'dataLevel', 40, { fzero: false, formant: false }],
    ['fzero', 'dispMaxHz', 500, { fzero: false, formant: false }],
    ['fzero', 'colors', ['red', 'red', 'green', 'pink', 'yellow'], { fzero: false, formant: false }],
    ['formant', 'windowWidthMSec', 30, { fzero: false, formant: true }],
    ['formant', 'shiftMSec', 10, { fzero: false, formant: true }],
    ['formant', 'windowName', 'HANNING', { fzero: false, formant: true }],
    ['formant', 'preEmphasis', 0.9, { fzero: false, formant: true }],
    ['formant', 'order', 12, { fzero: false, formant: true }],
    ['formant', 'maxBandWidthHz', 400, { fzero: false, formant: true }],
    ['formant', 'dataLevel', 40, { fzero: false, formant: false }],
    ['formant', 'dispNumOfFormant', 5, { fzero: false, formant: false }],
  ] as const)('%s.%s', (kind, key, value, want) => {
    expect(change(kind, key, value)).toEqual(want);
  });

  it('names exactly the fields that feed the cached frames', () => {
    expect([...FZERO_CACHE_FIELDS]).toEqual(['anaMinHz', 'anaMaxHz', 'shiftMSec']);
    expect([...FORMANT_CACHE_FIELDS].sort()).toEqual(
      ['maxBandWidthHz', 'order', 'preEmphasis', 'shiftMSec', 'windowName', 'windowWidthMSec'],
    );
  });

  it('lists the kinds that changed, whatever the order of their keys', () => {
    const before = settingsFixture();
    const after = settingsFixture();
    after.segment = { ...Object.fromEntries(Object.entries(before.segment).reverse()) } as typeof before.segment;
    expect(changedKinds(before, after)).toEqual([]);
    after.stsView.isLogScale = true;
    after.general.arrowKeyShiftMSec = 5;
    expect(changedKinds(before, after)).toEqual(['general', 'stsView']);
  });
});

describe('checking the dialog\'s values', () => {
  const number = (type: string, extra: Partial<SettingField> = {}): SettingField => ({ key: 'k', type, default: 1, ...extra });

  it.each([
    ['a float in range', number('float', { min: 0.1, max: 1000 }), '12.5', { ok: true, value: 12.5 }],
    ['blanks around a number', number('int', { min: 1, max: 10 }), ' 7 ', { ok: true, value: 7 }],
    ['an empty field', number('float'), '', { ok: false, error: '数値を入力してください' }],
    ['a word', number('float'), 'abc', { ok: false, error: '数値を入力してください' }],
    ['a fraction for an integer', number('int'), '2.5', { ok: false, error: '整数を入力してください' }],
    ['below the range', number('float', { min: 1, max: 1000, unit: 'ms' }), '0.5', { ok: false, error: '1 から 1000 ms の範囲で入力してください' }],
    ['above the range', number('int', { min: 4, max: 32 }), '33', { ok: false, error: '4 から 32 の範囲で入力してください' }],
    ['a choice', number('int', { choices: [512, 1024] }), '1024', { ok: true, value: 1024 }],
    ['no choice of the list', number('int', { choices: [512, 1024] }), '1000', { ok: false, error: '選択肢から選んでください' }],
  ] as const)('%s', (_, field, draft, want) => {
    expect(parseDraft(field, draft)).toEqual(want);
  });

  // A table of every kind, as the back end gives it, with ranges where the tests need them.
  const table: SettingKind[] = SETTING_NAMES.map((name) => ({
    name,
    file: `${name}.json`,
    fields: Object.entries(settingsFixture()[name]).map(([key, value]) => ({
      key,
      type: typeof value === 'boolean' ? 'bool' : Array.isArray(value) ? 'strings' : typeof value === 'string' ? 'string' : Number.isInteger(value) ? 'int' : 'float',
      default: value,
      ...(key === 'anaMinHz' || key === 'anaMaxHz' ? { min: 10, max: 2000 } : {}),
    })),
  }));

  it('gives back the settings it was opened with when nothing is changed', () => {
    expect(settingsOf(table, draftsOf(table, settingsFixture()))).toEqual({ ok: true, settings: settingsFixture() });
  });

  it('refuses fields out of range and ranges whose bottom is not below their top', () => {
    const drafts = draftsOf(table, settingsFixture());
    drafts.fzero.anaMinHz = '5';
    drafts.stsView.dispMinDb = '120';
    drafts.formant.isLogScale = true;
    expect(settingsOf(table, drafts)).toEqual({
      ok: false,
      errors: {
        fzero: { anaMinHz: '10 から 2000 の範囲で入力してください' },
        formant: { dispMinHz: '対数目盛では 1 Hz 以上にしてください' },
        stsView: { dispMinDb: '表示下限レベルは上限より小さくしてください' },
      },
    });
  });
});
