"use client";

import * as React from "react";
import { cn } from "@/lib/utils";

export interface CodeInputProps {
  length?: number;
  /** The digits typed so far. */
  value: string;
  onChange: (value: string) => void;
  disabled?: boolean;
  className?: string;
}

const onlyDigits = (text: string) => text.replace(/\D/g, "");

/** One box per digit of a verification code; paste and autofill fill every box at once. */
export function CodeInput({ length = 6, value, onChange, disabled, className }: CodeInputProps) {
  const boxes = React.useRef<(HTMLInputElement | null)[]>([]);

  const focusBox = (index: number) => {
    const box = boxes.current[Math.max(0, Math.min(length - 1, index))];
    box?.focus();
  };

  const fillFrom = (text: string) => {
    const digits = onlyDigits(text).slice(0, length);
    onChange(digits);
    focusBox(Math.min(digits.length, length - 1));
  };

  const withoutPosition = (index: number) => value.slice(0, index) + value.slice(index + 1);

  const handleChange = (index: number, raw: string) => {
    const current = value[index] ?? "";
    let typed = raw;
    // A box whose digit was not selected receives the old digit plus the new one: that is typing, not a paste.
    if (raw.length === 2 && current !== "" && raw.includes(current)) {
      typed = raw[0] === current ? raw[1] : raw[0];
    }
    if (typed.length > 1) {
      fillFrom(typed);
      return;
    }
    if (typed === "") {
      onChange(withoutPosition(index));
      return;
    }
    if (!/^\d$/.test(typed)) return;
    // The value has no holes: a digit typed past its end lands right after the last digit.
    const position = Math.min(index, value.length);
    onChange((value.slice(0, position) + typed + value.slice(position + 1)).slice(0, length));
    focusBox(position + 1);
  };

  const handleKeyDown = (index: number, event: React.KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Backspace") {
      event.preventDefault();
      if (value[index] !== undefined) {
        onChange(withoutPosition(index));
      } else if (index > 0) {
        onChange(withoutPosition(index - 1));
        focusBox(index - 1);
      }
    } else if (event.key === "ArrowLeft") {
      event.preventDefault();
      focusBox(index - 1);
    } else if (event.key === "ArrowRight") {
      event.preventDefault();
      focusBox(index + 1);
    }
  };

  return (
    <div className={cn("flex items-center gap-2", className)}>
      {Array.from({ length }, (_, index) => (
        <input
          key={index}
          ref={(element) => {
            boxes.current[index] = element;
          }}
          type="text"
          inputMode="numeric"
          pattern="[0-9]*"
          autoComplete={index === 0 ? "one-time-code" : "off"}
          aria-label={`Digit ${index + 1}`}
          value={value[index] ?? ""}
          disabled={disabled}
          onChange={(event) => handleChange(index, event.target.value)}
          onKeyDown={(event) => handleKeyDown(index, event)}
          onPaste={(event) => {
            event.preventDefault();
            fillFrom(event.clipboardData.getData("text"));
          }}
          onFocus={(event) => event.target.select()}
          className="h-14 w-12 rounded-md border border-input bg-background text-center text-2xl font-semibold tabular-nums ring-offset-background focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 disabled:cursor-not-allowed disabled:opacity-50"
        />
      ))}
    </div>
  );
}
