"use client";

import * as React from "react";

import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";

import { browserTimezone, timezoneOptions } from "./timezones";

export interface TimezoneSelectProps {
  value: string | undefined;
  onChange: (zone: string) => void;
  disabled?: boolean;
  id?: string;
}

/** The user's time zone among the offered ones, with the machine's own zone first when the table lacks it. */
export function TimezoneSelect({ value, onChange, disabled = false, id }: TimezoneSelectProps) {
  // Read after mounting: the static export is rendered without a machine to ask.
  const [browserZone, setBrowserZone] = React.useState<string | null>(null);
  React.useEffect(() => setBrowserZone(browserTimezone()), []);
  const options = React.useMemo(() => timezoneOptions(browserZone, value), [browserZone, value]);

  return (
    <Select value={value} onValueChange={onChange} disabled={disabled}>
      <SelectTrigger id={id} className="w-full bg-card" aria-label="Timezone">
        <SelectValue placeholder="Select timezone" />
      </SelectTrigger>
      <SelectContent>
        {options.map((option) => (
          <SelectItem key={option.value} value={option.value}>
            {option.label}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}
