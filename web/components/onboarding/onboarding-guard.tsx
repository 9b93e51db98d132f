"use client";

import * as React from "react";
import { useRouter } from "next/navigation";

import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { useOnboarding } from "@/lib/queries/user-settings";

/**
 * Shows the tutorial only to a signed-in user who has not completed it: a signed-out visitor goes to the sign-in
 * page, a user who completed it (or whose settings cannot be read) to the kanban.
 */
export function OnboardingGuard({ children }: { children: React.ReactNode }) {
  const router = useRouter();
  const { isLoading, isUnauthenticated, isCompleted, isError } = useOnboarding();
  // Decided once: finishing the tutorial marks it completed in the cache before the page has left, and the
  // tutorial must not turn into the loading square under the user's last click.
  const [admitted, setAdmitted] = React.useState(false);
  React.useEffect(() => {
    if (isLoading) return;
    // A sign-out ends the tutorial wherever it stands.
    if (isUnauthenticated) router.replace("/login");
    else if (admitted) return;
    else if (isCompleted || isError) router.replace("/kanban");
    else setAdmitted(true);
  }, [admitted, isLoading, isUnauthenticated, isCompleted, isError, router]);

  if (!admitted || isUnauthenticated) {
    return (
      <main className="flex h-screen w-screen items-center justify-center bg-background">
        <LoadingIndicator />
      </main>
    );
  }
  return <>{children}</>;
}
