import { useRouter } from "next/navigation";
import { useEffect } from "react";

import { onOpenUrl, type UnlistenFn } from "@/lib/bridge";

// A deep link comes from outside the program (any other application can open a
// quorvel:// address), yet it picks the page the app navigates to. It may only
// ever name a page of this app: anything that would resolve to another origin
// once handed to the router is refused.
const PROBE_ORIGIN = "https://app.invalid";

export type DeepLinkResult = { ok: true; route: string } | { ok: false; reason: "unparsable" | "outside" };

/** The in-app route of a deep-link URL: its host and path as the route, then its query and fragment. */
export function deepLinkRoute(raw: string): DeepLinkResult {
  let url: URL;
  try {
    url = new URL(raw);
  } catch {
    return { ok: false, reason: "unparsable" };
  }
  const path = `${url.host}${url.pathname}`.replace(/^\/+/, "").replace(/\/+$/, "");
  if (path === "") return { ok: false, reason: "unparsable" };

  const route = `/${path}${url.search}${url.hash}`;
  // "/\evil.com" reads as "//evil.com" to a browser; keep only routes that stay here.
  if (path.startsWith("\\") || !staysOnOrigin(route)) return { ok: false, reason: "outside" };
  return { ok: true, route };
}

// The router resolves the route against the page's address; dot segments
// ("%2e%2e") can fold it into "//host", which history and links read as another origin.
function staysOnOrigin(route: string): boolean {
  try {
    const resolved = new URL(route, PROBE_ORIGIN);
    return resolved.origin === PROBE_ORIGIN && !resolved.pathname.startsWith("//");
  } catch {
    return false;
  }
}

/** Routes every URL of each open-URL notification, in order, through `navigate`. */
export function handleDeepLinks(urls: readonly string[], navigate: (route: string) => void): void {
  for (const raw of urls) {
    const result = deepLinkRoute(raw);
    if (result.ok) {
      navigate(result.route);
    } else if (result.reason === "outside") {
      console.error("[Deep Link] Refused URL outside the app:", raw);
    } else {
      console.error("[Deep Link] Failed to parse URL:", raw);
    }
  }
}

/** Listens for deep links and hands each route to `navigate`; resolves to the function that stops. */
export function listenForDeepLinks(navigate: (route: string) => void): Promise<UnlistenFn> {
  return onOpenUrl((urls) => handleDeepLinks(urls, navigate));
}

/** The main window's deep-link listener, in place while the calling component is mounted. */
export function useDeepLinkListener(enabled = true): void {
  const router = useRouter();
  useEffect(() => {
    if (!enabled) return;
    let stopped = false;
    let unlisten: UnlistenFn | null = null;
    void listenForDeepLinks((route) => router.push(route)).then(
      (stop) => {
        if (stopped) stop();
        else unlisten = stop;
      },
      (error) => console.error("[Deep Link] Failed to listen:", error),
    );
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, [enabled, router]);
}
