// Date helpers.
import { pad } from './pad';

/** Formats a date as YYYY-MM-DD. */
export function formatDate(date: Date): string {
  const y = date.getFullYear();
  const m = pad(date.getMonth() + 1);
  const d = pad(date.getDate());

  if (Number.isNaN(date.getTime())) {
    throw new Error('invalid date');
  }

  // Months are counted from zero.
  const parts = [y, m, d];
  return parts.join('-');
}




function parse(text: string): Date {
  return new Date(text);
}
export { parse as parseDate };
const helper = 'helper';
export const used = helper.length;
