/**
 * The fields of `now` whose value differs from `before` (compared as JSON, so equal copies of a
 * nested value count as unchanged). What an edit form sends: a window that shows a stale record
 * never writes back what the user did not change.
 */
export function changedFields<T extends object>(now: T, before: T): Partial<T> {
  const changed: Partial<T> = {};
  for (const key of Object.keys(now) as (keyof T)[]) {
    if (JSON.stringify(now[key]) !== JSON.stringify(before[key])) changed[key] = now[key];
  }
  return changed;
}
