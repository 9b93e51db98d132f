import * as React from "react";
import { cn } from "@/lib/utils";

export const AVATAR_PALETTE = ["#2684FF", "#00875A", "#FF5630", "#6554C0", "#FF991F", "#00A3BF"] as const;

/** The palette colour of a name: a 32-bit multiply-by-31 hash of its UTF-16 code units. */
export function avatarColor(name: string): string {
  let hash = 0;
  for (let i = 0; i < name.length; i++) hash = (Math.imul(31, hash) + name.charCodeAt(i)) >>> 0;
  return AVATAR_PALETTE[hash % AVATAR_PALETTE.length];
}

// Whole characters, so that a name starting with an emoji or a rare script never shows half of one.
const firstChars = (text: string, count: number) => Array.from(text).slice(0, count).join("");

/** The first letters of the first two words, or the first two characters of a one-word name; upper case. */
export function personInitials(name: string): string {
  const trimmed = name.trim();
  const words = trimmed.split(/\s+/).filter(Boolean);
  const initials = words.length >= 2 ? firstChars(words[0], 1) + firstChars(words[1], 1) : firstChars(trimmed, 2);
  return initials.toUpperCase();
}

export function projectInitial(name: string): string {
  const first = firstChars(name.trim(), 1);
  return first === "" ? "?" : first.toUpperCase();
}

export function PersonAvatar({ name, className }: { name: string; className?: string }) {
  return (
    <span
      aria-hidden
      className={cn(
        "inline-flex h-4 w-4 shrink-0 select-none items-center justify-center rounded-full text-[7px] font-semibold leading-none text-white",
        className,
      )}
      style={{ backgroundColor: avatarColor(name) }}
    >
      {personInitials(name)}
    </span>
  );
}

export function ProjectAvatar({ name, className }: { name: string; className?: string }) {
  return (
    <span
      aria-hidden
      className={cn(
        "inline-flex h-4 w-4 shrink-0 select-none items-center justify-center rounded text-[9px] font-semibold leading-none text-white",
        className,
      )}
      style={{ backgroundColor: avatarColor(name) }}
    >
      {projectInitial(name)}
    </span>
  );
}
