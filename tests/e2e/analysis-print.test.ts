// Print mode: the print menu, a print page of the current file with its waveform, its analysis
// with axes and settings, "印刷" and "戻る" back to the file view.
import { expect, test } from './fixtures';
import { openFile, recordCalls, redrawn, shot, showMode, utterance } from './analysisSupport';

test('print mode shows the print page, prints and goes back', async ({ app, kelmiro }) => {
  utterance(kelmiro.home);
  await openFile(app, 'utterance.wav');
  await showMode(app, 'F4', 'formant');
  await redrawn(app, 'formant');
  const calls = recordCalls(app);
  const names = () => calls.map((c) => c.name);

  await app.keyboard.press('Control+KeyP');
  const sheet = app.locator('[data-print-page]');
  await expect(sheet).toBeVisible();
  await expect(sheet.getByRole('heading', { name: 'utterance.wav' })).toBeVisible();
  await expect(sheet).toContainText('フォルマント');
  await expect(sheet).toContainText('分析次数');
  await expect(sheet.locator('[data-analysis-plot="formant"]')).toHaveAttribute('data-redrawn', 'yes');
  await expect(sheet.locator('canvas[data-painted="yes"]').first()).toBeAttached();
  await expect(app.getByRole('menubar').getByRole('menuitem', { name: 'ファイル' })).toHaveCount(0);
  expect(names()).toContain('ChangeToPrintoutMenu');
  await shot(app, 'print');

  await app.getByRole('button', { name: '印刷' }).click();
  await expect.poll(names).toContain('Printout');
  await app.getByRole('button', { name: '戻る' }).click();
  await expect(sheet).toBeHidden();
  await expect.poll(names).toContain('ChangeToAnalyzeMenu');
  await expect(app.getByRole('menubar').getByRole('menuitem', { name: 'ファイル' })).toBeVisible();
  await redrawn(app, 'formant');
  await shot(app, 'print-back');
});
