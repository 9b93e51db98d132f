"use client";

import { useEffect, useState } from "react";

// A press on a sidebar entry, told to the page it leads to: a page that is already shown
// sees no navigation for it (same address), yet the user asked for it afresh.

const ROUTE_VISIT = "quorvel:route-visit";

export function announceRouteVisit(href: string): void {
  window.dispatchEvent(new CustomEvent<string>(ROUTE_VISIT, { detail: href }));
}

/** How many times the sidebar entry of `href` was pressed since the caller mounted. */
export function useRouteVisits(href: string): number {
  const [visits, setVisits] = useState(0);
  useEffect(() => {
    const onVisit = (event: Event) => {
      if ((event as CustomEvent<string>).detail === href) setVisits((n) => n + 1);
    };
    window.addEventListener(ROUTE_VISIT, onVisit);
    return () => window.removeEventListener(ROUTE_VISIT, onVisit);
  }, [href]);
  return visits;
}
