import * as React from "react";
import { cn } from "@/lib/utils";

export interface PageHeaderProps {
  title: React.ReactNode;
  subtitle?: React.ReactNode;
  /** Drawn before the title, usually a round back button. */
  backButton?: React.ReactNode;
  /** Drawn at the right end of the header. */
  actions?: React.ReactNode;
  /** Extra content right after the title. */
  children?: React.ReactNode;
  className?: string;
}

export function PageHeader({ title, subtitle, backButton, actions, children, className }: PageHeaderProps) {
  return (
    <header
      className={cn(
        "sticky top-0 z-20 flex min-h-16 items-center gap-3 border-b bg-background/80 px-6 py-3 backdrop-blur-md",
        className,
      )}
    >
      {backButton}
      <div className="min-w-0">
        <h1 className="truncate text-lg font-semibold leading-tight tracking-tight">{title}</h1>
        {subtitle && <p className="truncate text-sm text-muted-foreground">{subtitle}</p>}
      </div>
      {children}
      {actions && <div className="ml-auto flex shrink-0 items-center gap-2">{actions}</div>}
    </header>
  );
}
