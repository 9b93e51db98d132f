"use client";

import * as React from "react";
import { AnimatePresence, motion } from "framer-motion";
import { Check } from "lucide-react";
import { cn } from "@/lib/utils";

export interface AnimatedCheckboxProps {
  checked: boolean;
  /** Receives the new value. */
  onChange?: (checked: boolean) => void;
  disabled?: boolean;
  className?: string;
  size?: "default" | "small";
  "aria-label"?: string;
}

const spring = { type: "spring", stiffness: 500, damping: 30 } as const;

export function AnimatedCheckbox({
  checked,
  onChange,
  disabled = false,
  className,
  size = "default",
  "aria-label": ariaLabel,
}: AnimatedCheckboxProps) {
  // Callers shrink the box with a "w-5" class; the mark follows.
  const small = size === "small" || (className?.includes("w-5") ?? false);

  // The ring plays when the box becomes checked, not when it is first drawn checked.
  const [ringKey, setRingKey] = React.useState(0);
  const previous = React.useRef(checked);
  React.useEffect(() => {
    if (checked && !previous.current) setRingKey((key) => key + 1);
    previous.current = checked;
  }, [checked]);

  return (
    // A plain button: a board mounts one per card, and an animated element costs several times
    // more to mount than the box itself. The hover grows it through CSS.
    <button
      type="button"
      role="checkbox"
      aria-checked={checked}
      aria-label={ariaLabel}
      disabled={disabled}
      onClick={() => {
        if (!disabled) onChange?.(!checked);
      }}
      className={cn(
        "relative inline-flex shrink-0 items-center justify-center rounded-full border-2 transition-[color,background-color,border-color,transform] focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2",
        small ? "h-5 w-5" : "h-6 w-6",
        checked ? "border-green-500 bg-green-500" : "border-gray-300 bg-transparent dark:border-gray-600",
        disabled ? "cursor-not-allowed opacity-50" : "cursor-pointer hover:scale-110",
        className,
      )}
    >
      {ringKey > 0 && (
        <motion.span
          key={ringKey}
          aria-hidden
          className="pointer-events-none absolute inset-0 rounded-full border-2 border-green-500"
          initial={{ scale: 1, opacity: 0.6 }}
          animate={{ scale: 1.8, opacity: 0 }}
          transition={{ duration: 0.5, ease: "easeOut" }}
        />
      )}
      <AnimatePresence initial={false}>
        {checked && (
          <motion.span
            key="mark"
            className="flex items-center justify-center text-white"
            initial={{ scale: 0, opacity: 0 }}
            animate={{ scale: 1, opacity: 1 }}
            exit={{ scale: 0, opacity: 0 }}
            transition={spring}
          >
            <Check strokeWidth={3} style={{ width: small ? 12 : 16, height: small ? 12 : 16 }} />
          </motion.span>
        )}
      </AnimatePresence>
    </button>
  );
}
