export interface TimezoneOption {
  value: string;
  label: string;
}

/** The zones offered by the time-zone select, in their order. */
export const TIMEZONES: readonly TimezoneOption[] = [
  { value: "Europe/Paris", label: "Paris (CET)" },
  { value: "Europe/London", label: "London (GMT)" },
  { value: "Europe/Berlin", label: "Berlin (CET)" },
  { value: "Europe/Madrid", label: "Madrid (CET)" },
  { value: "Europe/Rome", label: "Rome (CET)" },
  { value: "Europe/Amsterdam", label: "Amsterdam (CET)" },
  { value: "Europe/Brussels", label: "Brussels (CET)" },
  { value: "Europe/Zurich", label: "Zurich (CET)" },
  { value: "Europe/Vienna", label: "Vienna (CET)" },
  { value: "Europe/Stockholm", label: "Stockholm (CET)" },
  { value: "America/New_York", label: "New York (EST)" },
  { value: "America/Chicago", label: "Chicago (CST)" },
  { value: "America/Denver", label: "Denver (MST)" },
  { value: "America/Los_Angeles", label: "Los Angeles (PST)" },
  { value: "America/Toronto", label: "Toronto (EST)" },
  { value: "America/Vancouver", label: "Vancouver (PST)" },
  { value: "America/Montreal", label: "Montreal (EST)" },
  { value: "America/Sao_Paulo", label: "Sao Paulo (BRT)" },
  { value: "America/Mexico_City", label: "Mexico City (CST)" },
  { value: "Asia/Tokyo", label: "Tokyo (JST)" },
  { value: "Asia/Shanghai", label: "Shanghai (CST)" },
  { value: "Asia/Hong_Kong", label: "Hong Kong (HKT)" },
  { value: "Asia/Singapore", label: "Singapore (SGT)" },
  { value: "Asia/Seoul", label: "Seoul (KST)" },
  { value: "Asia/Dubai", label: "Dubai (GST)" },
  { value: "Asia/Kolkata", label: "Mumbai (IST)" },
  { value: "Australia/Sydney", label: "Sydney (AEST)" },
  { value: "Australia/Melbourne", label: "Melbourne (AEST)" },
  { value: "Pacific/Auckland", label: "Auckland (NZST)" },
  { value: "UTC", label: "UTC" },
];

/**
 * The options of the select: the machine's zone first when the table lacks it, then a stored zone that neither
 * has (so the select never shows a value it cannot name, nor an empty field that reads as "no zone"), then the
 * table.
 */
export function timezoneOptions(browserZone: string | null | undefined, value: string | null | undefined): TimezoneOption[] {
  const known = (zone: string) => TIMEZONES.some((option) => option.value === zone);
  const extra: TimezoneOption[] = [];
  if (browserZone && !known(browserZone)) extra.push({ value: browserZone, label: `${browserZone} (Browser)` });
  if (value && !known(value) && value !== browserZone) extra.push({ value, label: value });
  return [...extra, ...TIMEZONES];
}

/** The zone the browser reports for the machine, or null when it reports none. */
export function browserTimezone(): string | null {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || null;
  } catch {
    return null;
  }
}
