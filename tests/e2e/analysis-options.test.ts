// The options dialog: its eight pages from the back end's table, a value out of range refused
// before anything is saved, and the F0 cache cleared for every open file exactly when the F0
// analysis range changes (seen through the calls the page makes).
import { expect, test } from './fixtures';
import { openFile, recordCalls, redrawn, shot, showMode, sungVowel } from './analysisSupport';
import type { Page } from '@playwright/test';

async function openOptions(app: Page) {
  await app.getByRole('menubar').getByRole('menuitem', { name: 'Norvane Kelmiro 9' }).click();
  await app.getByRole('menuitem', { name: '設定...' }).click();
  const dialog = app.getByRole('dialog', { name: 'オプション' });
  await expect(dialog).toBeVisible();
  return dialog;
}

test('an option change clears the F0 cache when it must and not otherwise', async ({ app, kelmiro }) => {
  const path = sungVowel(kelmiro.home);
  await openFile(app, 'vowel.wav');
  await showMode(app, 'F12', 'fzero');
  await redrawn(app, 'fzero');
  const calls = recordCalls(app);
  const names = () => calls.map((c) => c.name);

  // A display setting: saved and redrawn, the cache kept.
  let dialog = await openOptions(app);
  await expect(dialog.getByRole('tab')).toHaveText([
    '一般',
    '狭帯域スペクトログラム',
    '広帯域スペクトログラム',
    'パワー',
    '基本周波数(F0)抽出',
    'フォルマント抽出',
    '短時間スペクトル',
    'ブロックサーチ',
  ]);
  await dialog.getByRole('tab', { name: '基本周波数(F0)抽出' }).click();
  await dialog.getByLabel('表示上限周波数').fill('600');
  await shot(app, 'options-fzero');
  await dialog.getByRole('button', { name: 'OK' }).click();
  await expect(dialog).toBeHidden();
  await expect.poll(names).toContain('SaveFZeroSettingToFile');
  await expect.poll(names).toContain('GetFZeros');
  await redrawn(app, 'fzero');
  expect(names()).not.toContain('ClearFZeroCache');
  expect(names()).not.toContain('ClearFSetCache');
  expect(calls.find((c) => c.name === 'SaveFZeroSettingToFile')!.args[0]).toMatchObject({ dispMaxHz: 600, anaMaxHz: 450 });

  // The analysis range: a value out of range is refused where it was typed, then the cache of
  // the open file is cleared before the F0 is asked for again.
  calls.length = 0;
  dialog = await openOptions(app);
  await dialog.getByRole('tab', { name: '基本周波数(F0)抽出' }).click();
  const top = dialog.getByLabel('分析上限周波数');
  await top.fill('5');
  await expect(dialog.getByText('10 から 2000 Hz の範囲で入力してください')).toBeVisible();
  await dialog.getByRole('button', { name: 'OK' }).click();
  await expect(dialog).toBeVisible();
  await expect(top).toBeFocused();
  await shot(app, 'options-invalid');
  expect(names().filter((n) => n.startsWith('Save'))).toEqual([]);
  await top.fill('500');
  await dialog.getByRole('button', { name: 'OK' }).click();
  await expect(dialog).toBeHidden();
  await expect.poll(names).toContain('GetFZeros');
  const order = names().filter((n) => ['ClearFZeroCache', 'SaveFZeroSettingToFile', 'GetFZeros'].includes(n));
  expect(order).toEqual(['ClearFZeroCache', 'SaveFZeroSettingToFile', 'GetFZeros']);
  expect(calls.find((c) => c.name === 'ClearFZeroCache')!.args).toEqual([path]);
  expect(names()).not.toContain('ClearFSetCache');
  expect(await kelmiro.call('GetFZeroSettingFromFile')).toMatchObject({ anaMaxHz: 500, dispMaxHz: 600 });

  // Cancelling keeps everything as it was.
  calls.length = 0;
  dialog = await openOptions(app);
  await dialog.getByRole('tab', { name: 'フォルマント抽出' }).click();
  await dialog.getByLabel('分析次数').fill('12');
  await app.keyboard.press('Escape');
  await expect(dialog).toBeHidden();
  expect(names().filter((n) => n.startsWith('Save') || n.startsWith('Clear'))).toEqual([]);
});
