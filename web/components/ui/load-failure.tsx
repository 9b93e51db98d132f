import * as React from "react";
import { AlertCircle, RotateCw } from "lucide-react";
import { Button } from "@/components/ui/button";
import { cn } from "@/lib/utils";

export interface LoadFailureProps {
  /** What could not be loaded, as a sentence. */
  message: React.ReactNode;
  onRetry: () => unknown;
  /** The retry is running. */
  retrying?: boolean;
  className?: string;
}

/** A failed load: says so and offers the retry, so it never reads as an empty account. */
export function LoadFailure({ message, onRetry, retrying = false, className }: LoadFailureProps) {
  return (
    <div role="alert" className={cn("flex flex-col items-center gap-3 py-6 text-center text-sm text-muted-foreground", className)}>
      <span className="inline-flex items-center gap-2">
        <AlertCircle className="h-4 w-4 text-destructive" aria-hidden />
        {message}
      </span>
      <Button variant="outline" size="sm" onClick={() => onRetry()} disabled={retrying}>
        <RotateCw className={cn("h-4 w-4", retrying && "animate-spin")} aria-hidden />
        Retry
      </Button>
    </div>
  );
}
