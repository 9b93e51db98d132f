import * as React from "react";
import { cn } from "@/lib/utils";

export interface SourceIconProps {
  /** Width and height in pixels. */
  size?: number;
  className?: string;
}

/** Marks calendar events imported from Google: the calendar page in Google's four colours. */
export function GoogleCalendarIcon({ size = 20, className }: SourceIconProps) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden className={cn("shrink-0", className)}>
      <path fill="#FFFFFF" d="M18 6H6v12h12z" />
      <path fill="#EA4335" d="M18 24l6-6h-6z" />
      <path fill="#FBBC04" d="M24 6h-6v12h6z" />
      <path fill="#34A853" d="M18 18H6v6h12z" />
      <path fill="#188038" d="M0 18v4a2 2 0 0 0 2 2h4v-6z" />
      <path fill="#1967D2" d="M24 6V2a2 2 0 0 0-2-2h-4v6z" />
      <path fill="#4285F4" d="M18 0H2a2 2 0 0 0-2 2v16h6V6h12z" />
      <path
        fill="#4285F4"
        d="M9.6 15.1a2.3 2.3 0 0 1-.93-1.36l.68-.28c.06.25.19.46.38.62.19.16.42.24.68.24.27 0 .5-.08.7-.25a.8.8 0 0 0 .29-.63.79.79 0 0 0-.3-.64 1.16 1.16 0 0 0-.75-.25h-.4v-.68h.36c.25 0 .46-.07.63-.2a.67.67 0 0 0 .25-.56.62.62 0 0 0-.23-.5.9.9 0 0 0-.59-.19.8.8 0 0 0-.55.18 1.1 1.1 0 0 0-.3.45l-.67-.28c.09-.25.25-.48.49-.68.24-.2.55-.3.93-.3.28 0 .53.06.76.17.22.11.4.26.52.46.13.19.19.41.19.65 0 .25-.06.46-.18.63a1.2 1.2 0 0 1-.43.4v.04c.22.09.4.24.54.43.14.2.21.43.21.7 0 .27-.07.5-.2.71-.14.21-.33.38-.57.5-.24.12-.5.18-.8.18-.34 0-.65-.1-.94-.3Zm4.17-3.38-.74.54-.37-.57 1.34-.96h.51v4.56h-.74v-3.57Z"
      />
    </svg>
  );
}

/** Marks the program's own calendar events. */
export function AppSourceIcon({ size = 20, className }: SourceIconProps) {
  return (
    <span
      aria-hidden
      className={cn("inline-block shrink-0 rounded-[25%] bg-[#EE6B2F]", className)}
      style={{ width: size, height: size }}
    />
  );
}
