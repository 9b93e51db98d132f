import { format } from "date-fns";

type Instant = Date | string | number;

const toDate = (value: Instant) => (value instanceof Date ? value : new Date(value));

/** Whole minutes from start to end; the fraction is dropped. */
export function minutesBetween(start: Instant, end: Instant): number {
  return Math.trunc((toDate(end).getTime() - toDate(start).getTime()) / 60_000);
}

/** "HH:mm - HH:mm" on the machine's clock. */
export function formatTimeRange(start: Instant, end: Instant): string {
  return `${format(toDate(start), "HH:mm")} - ${format(toDate(end), "HH:mm")}`;
}

/** "45min", "1h", "1h 30min". */
export function formatDuration(minutes: number): string {
  if (minutes < 60) return `${minutes}min`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? `${hours}h` : `${hours}h ${rest}min`;
}
