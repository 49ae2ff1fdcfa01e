// Dialogs raised by bound operations called from a script are answered in the page, from the
// keyboard and with the mouse, and the operation returns the page's answer.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from './fixtures';
import { CallError } from './harness';

test('a warning box shows its title and message and returns the pressed button', async ({ app, kelmiro }) => {
  const answer = kelmiro.call<string>('ShowWarningMessageDialog', '録音デバイスが見つかりません。\n設定を確認してください。');
  const box = app.getByRole('alertdialog');
  await expect(box.getByRole('heading')).toHaveText('注意');
  await expect(box).toContainText('録音デバイスが見つかりません。');
  await expect(box.getByRole('button')).toHaveCount(1);
  // The only button has the focus: Enter answers it.
  await app.keyboard.press('Enter');
  await expect(box).toBeHidden();
  expect(await answer).toBe('Ok');
});

for (const [how, act, expected] of [
  ['clicking いいえ', 'click-no', false],
  ['pressing Escape', 'Escape', false],
  ['pressing Enter on the first button', 'Enter', true],
  ['moving to いいえ with the arrow key', 'ArrowRight+Enter', false],
] as const) {
  test(`a question answered by ${how} returns ${expected}`, async ({ app, kelmiro }) => {
    const answer = kelmiro.call<boolean>('ShowQuestionFileDialog', 'マークを削除しますか？');
    const box = app.getByRole('alertdialog');
    await expect(box.getByRole('heading')).toHaveText('確認');
    await expect(box).toContainText('マークを削除しますか？');
    if (act === 'click-no') await box.getByRole('button', { name: 'いいえ' }).click();
    else if (act === 'ArrowRight+Enter') {
      await app.keyboard.press('ArrowRight');
      await app.keyboard.press('Enter');
    } else await app.keyboard.press(act);
    expect(await answer).toBe(expected);
    await expect(box).toBeHidden();
  });
}

test.describe('the save dialog', () => {
  let folder: string;

  test.beforeEach(({ kelmiro }) => {
    folder = join(kelmiro.home, '録音');
    mkdirSync(join(folder, 'sub'), { recursive: true });
    writeFileSync(join(folder, 'old.wav'), '');
    writeFileSync(join(folder, 'notes.txt'), 'x');
  });

  const save = (kelmiro: { call<T>(op: string, ...args: unknown[]): Promise<T> }, name = 'new') =>
    kelmiro.call<string>('ShowSavePathDialog', folder, name, '名前をつけて保存する', '.wav');

  test('lists the default folder and returns the typed name with the extension', async ({ app, kelmiro }) => {
    const answer = save(kelmiro);
    const dialog = app.getByRole('dialog');
    await expect(dialog.getByRole('heading')).toHaveText('名前をつけて保存する');
    // Folders first, then files by name.
    await expect(dialog.getByRole('option')).toHaveText([/sub/, /notes\.txt/, /old\.wav/]);
    const name = dialog.getByLabel('ファイル名');
    await expect(name).toBeFocused();
    await expect(name).toHaveValue('new');
    await name.fill('テイク2');
    await app.keyboard.press('Enter');
    expect(await answer).toBe(join(folder, 'テイク2.wav'));
    await expect(dialog).toBeHidden();
  });

  test('goes into a folder and back from the keyboard', async ({ app, kelmiro }) => {
    const answer = save(kelmiro);
    const dialog = app.getByRole('dialog');
    await expect(dialog.getByRole('option')).toHaveCount(3);
    await dialog.getByRole('listbox').focus();
    await app.keyboard.press('Home');
    await app.keyboard.press('Enter');
    await expect(dialog.getByLabel('場所')).toHaveValue(join(folder, 'sub'));
    await app.keyboard.press('Backspace');
    await expect(dialog.getByLabel('場所')).toHaveValue(folder);
    await app.keyboard.press('Home');
    await app.keyboard.press('Enter');
    await dialog.getByLabel('ファイル名').fill('x');
    await dialog.getByRole('button', { name: '保存' }).click();
    expect(await answer).toBe(join(folder, 'sub', 'x.wav'));
  });

  test('asks before overwriting and a no refuses the path', async ({ app, kelmiro }) => {
    const answer = save(kelmiro, 'old').catch((e: unknown) => e);
    const dialog = app.getByRole('dialog');
    await expect(dialog.getByLabel('ファイル名')).toBeFocused();
    await app.keyboard.press('Enter');
    const question = app.getByRole('alertdialog');
    await expect(question).toContainText(`${join(folder, 'old.wav')} はすでに存在しています。`);
    await question.getByRole('button', { name: 'いいえ' }).click();
    const error = await answer;
    expect(error).toBeInstanceOf(CallError);
    expect((error as CallError).message).toBe(`error: file already exists: ${join(folder, 'old.wav')}`);
  });

  test('cancelled with Escape gives the cancel error', async ({ app, kelmiro }) => {
    const answer = save(kelmiro).catch((e: unknown) => e);
    await expect(app.getByRole('dialog')).toBeVisible();
    await app.keyboard.press('Escape');
    expect(((await answer) as CallError).message).toBe('error: save canceled');
    await expect(app.getByRole('dialog')).toBeHidden();
  });

  test('shows the error of an unreadable folder and keeps working', async ({ app, kelmiro }) => {
    const answer = save(kelmiro);
    const dialog = app.getByRole('dialog');
    await expect(dialog.getByRole('option')).toHaveCount(3);
    const location = dialog.getByLabel('場所');
    await location.fill(join(folder, 'no-such-folder'));
    await location.press('Enter');
    await expect(dialog.getByRole('alert')).toBeVisible();
    await expect(location).toHaveValue(folder);
    await dialog.getByLabel('ファイル名').fill('ok');
    await app.keyboard.press('Enter');
    expect(await answer).toBe(join(folder, 'ok.wav'));
  });
});

test('a default folder that is gone opens the home folder and says why', async ({ app, kelmiro }) => {
  const answer = kelmiro.call<string>('ShowSavePathDialog', join(kelmiro.home, 'gone'), 'a', '名前をつけて保存する', '.wav');
  const dialog = app.getByRole('dialog');
  await expect(dialog.getByLabel('場所')).toHaveValue(kelmiro.home);
  await expect(dialog.getByRole('alert')).toBeVisible();
  await app.keyboard.press('Enter');
  expect(await answer).toBe(join(kelmiro.home, 'a.wav'));
});
