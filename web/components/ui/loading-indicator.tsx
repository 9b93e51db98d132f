"use client";

import * as React from "react";
import { motion } from "framer-motion";
import { cn } from "@/lib/utils";

const SIZES = { sm: 10, md: 12, lg: 16 } as const;

export interface LoadingIndicatorProps {
  size?: keyof typeof SIZES;
  showText?: boolean;
  text?: string;
  className?: string;
}

export function LoadingIndicator({ size = "md", showText = false, text = "Chargement", className }: LoadingIndicatorProps) {
  const px = SIZES[size];
  return (
    <div role="status" aria-label={text} className={cn("inline-flex flex-col items-center gap-3", className)}>
      <span className="relative inline-flex" style={{ width: px, height: px }}>
        <span className="absolute inset-0 animate-ping rounded-[3px] bg-[#EE6B2F] opacity-40" />
        <span className="relative inline-block h-full w-full rounded-[3px] bg-[#D95F20]" />
      </span>
      {showText && (
        <span className="inline-flex items-baseline text-sm text-muted-foreground">
          {text}
          {[0, 1, 2].map((index) => (
            <motion.span
              key={index}
              aria-hidden
              className="inline-block"
              animate={{ y: [0, -8, 0] }}
              transition={{ duration: 0.6, repeat: Infinity, delay: index * 0.15, ease: "easeInOut" }}
            >
              .
            </motion.span>
          ))}
        </span>
      )}
    </div>
  );
}
