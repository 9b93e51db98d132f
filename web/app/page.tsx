"use client";

import { useRouter } from "next/navigation";
import { useEffect } from "react";

import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { useOnboarding } from "@/lib/queries/user-settings";

/**
 * The first page only sends the user on: a signed-out user to the sign-in page, a new one into the tutorial,
 * everyone else (also when the settings cannot be read, so a failing service never loops back into the
 * tutorial) to the kanban. Replaced, not pushed: going back must not land here again.
 */
export default function HomePage() {
  const router = useRouter();
  const { isLoading, isUnauthenticated, isCompleted, isError } = useOnboarding();

  useEffect(() => {
    if (isLoading) return;
    if (isUnauthenticated) router.replace("/login");
    else if (isCompleted || isError) router.replace("/kanban");
    else router.replace("/onboarding");
  }, [isLoading, isUnauthenticated, isCompleted, isError, router]);

  return (
    <main className="flex h-screen w-screen items-center justify-center bg-background">
      <LoadingIndicator />
    </main>
  );
}
