"use client";

import * as React from "react";
import { useRouter } from "next/navigation";
import { ArrowLeft } from "lucide-react";

import { NavButton } from "@/components/ui/nav-button";
import { PageHeader } from "@/components/ui/page-header";
import { cn } from "@/lib/utils";

export interface SettingsPageShellProps {
  title: string;
  subtitle?: string;
  /** Drawn at the right of the header. */
  actions?: React.ReactNode;
  /** Width of the centred body; the settings pages use max-w-2xl (672 px) unless they say otherwise. */
  contentClassName?: string;
  /** The way back to "/settings"; off for the settings index itself. */
  back?: boolean;
  children: React.ReactNode;
}

/** A settings sub-page: the sticky header with the way back to "/settings", then the centred body. */
export function SettingsPageShell({
  title,
  subtitle,
  actions,
  contentClassName,
  back = true,
  children,
}: SettingsPageShellProps) {
  const router = useRouter();
  return (
    // Room below the last control for the toasts and the focus mini bar.
    <div className="flex min-h-full flex-col pb-floating">
      <PageHeader
        title={title}
        subtitle={subtitle}
        actions={actions}
        backButton={
          back && (
          <NavButton aria-label="Back to settings" onClick={() => router.push("/settings")}>
            <ArrowLeft className="h-4 w-4" aria-hidden />
          </NavButton>
          )
        }
      />
      <div className={cn("mx-auto w-full max-w-2xl flex-1 px-6 py-6", contentClassName)}>{children}</div>
    </div>
  );
}
