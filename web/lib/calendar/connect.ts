import { ApiClient, isDesktopBuild } from "@/lib/api/client";
import { openUrl } from "@/lib/bridge";
import { safeExternalHref } from "@/lib/external-links";
import { toast } from "@/lib/toast";
import { CALENDARS_ROUTE } from "./connections";

/** How an attempt ended: the browser shows the consent page, the page is leaving for it, or it failed. */
export type ConnectOutcome = "opened" | "navigating" | "failed";

export interface ConnectOptions {
  /** Show the "Browser opened" and failure toasts (default true); failures always reach the console. */
  notify?: boolean;
}

/**
 * Starts connecting a Google account; the service returns the browser to `callbackUrl` afterwards. The
 * desktop build asks the service for the consent page's address and opens it in the default browser;
 * the web build navigates there itself.
 */
export async function connectGoogleCalendar(
  callbackUrl: string = CALENDARS_ROUTE,
  { notify = true }: ConnectOptions = {},
): Promise<ConnectOutcome> {
  const path = `/api/auth/google-calendar?${new URLSearchParams({ callbackUrl })}`;
  if (!isDesktopBuild()) {
    window.location.assign(path);
    return "navigating";
  }
  try {
    const answer = await ApiClient.get<{ authUrl?: unknown } | null>(path);
    const authUrl = safeExternalHref(answer?.authUrl);
    if (!authUrl) {
      throw new Error(answer?.authUrl ? "The consent page's address was refused" : "The service answered no consent page");
    }
    await openUrl(authUrl);
    if (notify) {
      toast.info("Browser opened", { description: "Complete the authentication in your browser, then come back here." });
    }
    return "opened";
  } catch (error) {
    console.error("Error initiating Google auth:", error);
    if (notify) toast.error("Failed to connect to Google Calendar");
    return "failed";
  }
}
