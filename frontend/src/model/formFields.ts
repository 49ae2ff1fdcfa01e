// The fields of the page's parameter dialogs: what each field takes (a number in a range, or one
// of a few choices), its default, and the check of what the user typed, with the reason shown
// beside the field when it is refused. Dialogs draw these tables; commands get checked values.

export interface NumberField {
  kind: 'number';
  key: string;
  label: string;
  unit?: string;
  min: number;
  max: number;
  // Whole numbers only.
  integer?: boolean;
  // The arrow keys' step.
  step: number;
  default: number;
}

export interface ChoiceField {
  kind: 'choice';
  key: string;
  label: string;
  options: readonly string[];
  default: string;
}

export type Field = NumberField | ChoiceField;

// Checked values by field key: numbers for number fields, the option for choice fields.
export type FormValues = Record<string, number | string>;

// What the user typed, by field key.
export type FormInput = Record<string, string>;

// A refused field and why.
export interface FieldProblem {
  key: string;
  reason: string;
}

export interface Form {
  title: string;
  fields: Field[];
  // A check across fields, run once every field is valid on its own.
  check?: (values: FormValues) => FieldProblem | null;
}

export const REASON_NOT_A_NUMBER = '数値を入力してください';
export const REASON_NOT_WHOLE = '整数を入力してください';
export const REASON_NO_RANGE = '入力できる範囲がありません';
export const REASON_NOT_AN_OPTION = '一覧から選択してください';

// A number as the dialogs show it: at most three decimals, no trailing zeros.
export function formatNumber(value: number): string {
  return String(Number(value.toFixed(3)));
}

// "1〜22050 Hz": the range a number field takes.
export function rangeText(field: NumberField): string {
  return `${formatNumber(field.min)}〜${formatNumber(field.max)}${field.unit ? ` ${field.unit}` : ''}`;
}

export function initialInput(form: Form): FormInput {
  return Object.fromEntries(
    form.fields.map((field) => [field.key, field.kind === 'number' ? formatNumber(field.default) : field.default]),
  );
}

export function defaultValues(form: Form): FormValues {
  return Object.fromEntries(form.fields.map((field) => [field.key, field.default]));
}

// Digits, signs and points typed in full width (a Japanese input method's default) as ASCII.
function halfWidth(text: string): string {
  return text
    .replace(/[０-９．＋]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0xfee0))
    .replace(/[−－]/g, '-');
}

// The value of one field, or the reason it is refused.
export function checkField(field: Field, text: string): { value: number | string } | { reason: string } {
  if (field.kind === 'choice') {
    return field.options.includes(text) ? { value: text } : { reason: REASON_NOT_AN_OPTION };
  }
  if (field.max < field.min) return { reason: REASON_NO_RANGE };
  const trimmed = halfWidth(text).trim();
  // Number('') is 0 and Number('0x10') is 16: only plain decimals count.
  if (!/^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(trimmed)) return { reason: REASON_NOT_A_NUMBER };
  const value = Number(trimmed);
  if (!Number.isFinite(value)) return { reason: REASON_NOT_A_NUMBER };
  if (field.integer && !Number.isInteger(value)) return { reason: REASON_NOT_WHOLE };
  if (value < field.min || value > field.max) return { reason: `${rangeText(field)} の範囲で入力してください` };
  return { value };
}

// Every field checked: the values, or the reasons by field key (the cross-field check only runs
// when every field passed on its own).
export function checkForm(form: Form, input: FormInput): { values: FormValues } | { problems: Record<string, string> } {
  const values: FormValues = {};
  const problems: Record<string, string> = {};
  for (const field of form.fields) {
    const checked = checkField(field, input[field.key] ?? '');
    if ('reason' in checked) problems[field.key] = checked.reason;
    else values[field.key] = checked.value;
  }
  if (Object.keys(problems).length > 0) return { problems };
  const problem = form.check?.(values);
  return problem ? { problems: { [problem.key]: problem.reason } } : { values };
}

// A number field's value moved by `steps` steps from what is typed (or from the default when
// that is not a number), kept within the range.
export function stepped(field: NumberField, text: string, steps: number): string {
  const checked = checkField({ ...field, min: -Infinity, max: Infinity }, text);
  const from = 'value' in checked ? (checked.value as number) : field.default;
  // Stepping lands on the step grid so that 0.1 + 0.2 shows as 0.3.
  const next = Math.round((from + steps * field.step) / field.step) * field.step;
  return formatNumber(Math.min(field.max, Math.max(field.min, next)));
}
