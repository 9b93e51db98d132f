"use client";

import { Toaster as Sonner } from "sonner";

import { cn } from "@/lib/utils";

// Toasts at the bottom centre, dark whatever the theme. Each kind is marked by
// a small rounded square glowing in its colour instead of an icon.

function ToastMark({ color, pulse = false }: { color: string; pulse?: boolean }) {
  return (
    <span
      aria-hidden
      className={cn("inline-block h-2.5 w-2.5 rounded-[3px]", pulse && "animate-pulse")}
      style={{ backgroundColor: color, boxShadow: `0 0 8px 1px ${color}` }}
    />
  );
}

export const TOAST_COLORS = {
  success: "#4ade80",
  error: "#f87171",
  info: "#60a5fa",
  warning: "#fbbf24",
  loading: "#ffffff",
} as const;

export function Toaster() {
  return (
    <Sonner
      position="bottom-center"
      gap={8}
      closeButton
      theme="dark"
      icons={{
        success: <ToastMark color={TOAST_COLORS.success} />,
        error: <ToastMark color={TOAST_COLORS.error} />,
        info: <ToastMark color={TOAST_COLORS.info} />,
        warning: <ToastMark color={TOAST_COLORS.warning} />,
        loading: <ToastMark color={TOAST_COLORS.loading} pulse />,
      }}
      toastOptions={{
        style: {
          background: "#0a0a0a",
          borderColor: "rgba(255, 255, 255, 0.08)",
          color: "#fafafa",
          width: "fit-content",
          minWidth: 320,
          maxWidth: 420,
        },
        classNames: {
          title: "text-sm font-medium",
          description: "text-xs !text-neutral-400",
          icon: "!w-3 !h-3 !m-0 !mr-1 flex items-center justify-center",
          closeButton: "!bg-[#0a0a0a] !border-white/10 !text-neutral-300",
        },
      }}
    />
  );
}
