"use client";

import { useRouter } from "next/navigation";
import { useEffect } from "react";

import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { useTauriSession } from "@/lib/auth/tauri-session";

/**
 * The first page only sends the user on: without it a signed-out user would have no way to the
 * sign-in page, and a signed-in one no way into the dashboard (whose frame holds the shortcuts).
 * Replaced, not pushed: going back must not land here again.
 */
export default function HomePage() {
  const router = useRouter();
  const { status } = useTauriSession();

  useEffect(() => {
    if (status === "loading") return;
    router.replace(status === "authenticated" ? "/kanban" : "/login");
  }, [status, router]);

  return (
    <main className="flex h-screen w-screen items-center justify-center bg-background">
      <LoadingIndicator />
    </main>
  );
}
