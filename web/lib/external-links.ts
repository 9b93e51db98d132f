import { isDesktopBuild } from "@/lib/api/platform";
import { openUrl } from "@/lib/bridge";

// Addresses from outside (imported documents, pasted text) may carry any scheme; only these are followed.
const FOLLOWED_SCHEMES = new Set(["http:", "https:", "mailto:"]);

/** The address itself when it is an absolute http, https or mailto address; null otherwise. */
export function safeExternalHref(href: unknown): string | null {
  if (typeof href !== "string" || href.trim() === "") return null;
  try {
    return FOLLOWED_SCHEMES.has(new URL(href.trim()).protocol) ? href.trim() : null;
  } catch {
    return null;
  }
}

/** Opens an outside address in the default browser; anything but http, https and mailto is ignored. */
export function openExternalUrl(href: string): void {
  const url = safeExternalHref(href);
  if (!url) return;
  if (isDesktopBuild()) {
    openUrl(url).catch((error) => console.error("[links] Failed to open the address:", error));
  } else {
    window.open(url, "_blank", "noopener,noreferrer");
  }
}

/**
 * Click handler of a link to an outside address. The web build keeps the browser's own handling of the link
 * (a new tab without opener or referrer); the desktop build hands the address to the default browser instead
 * of letting the web view navigate.
 */
export function followExternalLink(event: { preventDefault(): void }, href: string): void {
  if (!isDesktopBuild()) return;
  event.preventDefault();
  openExternalUrl(href);
}
