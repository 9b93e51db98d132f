"use client";

import * as React from "react";
import { format } from "date-fns";
import { CalendarIcon, X } from "lucide-react";
import { useTimezone } from "@/lib/dates/timezone";
import { todayInZone } from "@/lib/dates/day";
import { cn } from "@/lib/utils";
import { Button, type ButtonProps } from "./button";
import { Calendar } from "./calendar";
import { Popover, PopoverContent, PopoverTrigger } from "./popover";

export interface DatePickerProps {
  date?: Date;
  /** Receives the picked day, or nothing when the chosen day is picked again. */
  onDateChange: (date: Date | undefined) => void;
  /** When given, a small clear button follows the trigger. */
  onClear?: () => void;
  placeholder?: string;
  className?: string;
  triggerClassName?: string;
  /** Render the month grid in a portal (the default); without it the grid stays inside the page element. */
  usePortal?: boolean;
  variant?: ButtonProps["variant"];
  size?: ButtonProps["size"];
}

export function DatePicker({
  date,
  onDateChange,
  onClear,
  placeholder = "Pick a date",
  className,
  triggerClassName,
  usePortal = true,
  variant = "ghost",
  size = "sm",
}: DatePickerProps) {
  const [open, setOpen] = React.useState(false);
  // The grid marks the user's today, which the machine's calendar may not be on.
  const today = todayInZone(useTimezone());
  return (
    <div className={cn("inline-flex items-center gap-1", className)}>
      <Popover open={open} onOpenChange={setOpen}>
        <PopoverTrigger asChild>
          <Button variant={variant} size={size} className={cn("justify-start gap-2 font-normal", triggerClassName)}>
            <CalendarIcon className="h-4 w-4" />
            {date ? format(date, "MMM d, yyyy") : <span className="text-muted-foreground">{placeholder}</span>}
          </Button>
        </PopoverTrigger>
        <PopoverContent align="start" className="w-auto p-0" usePortal={usePortal}>
          <Calendar
            mode="single"
            selected={date}
            defaultMonth={date ?? today}
            today={today}
            onSelect={(day) => {
              onDateChange(day);
              setOpen(false);
            }}
            initialFocus
          />
        </PopoverContent>
      </Popover>
      {onClear && (
        <Button variant="ghost" size="icon" className="h-7 w-7" aria-label="Clear date" onClick={onClear}>
          <X className="h-3.5 w-3.5" />
        </Button>
      )}
    </div>
  );
}
