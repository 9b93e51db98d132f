import * as React from "react";
import type { UseQueryResult } from "@tanstack/react-query";

/**
 * The first answer of a read that completed after the caller mounted: the read is asked for
 * once at mount, so a decision waits for what the service says now rather than a cached answer.
 */
export function useFreshRead<T>(query: Pick<UseQueryResult<T>, "data" | "isSuccess" | "dataUpdatedAt" | "refetch">): {
  ready: boolean;
  data: T | undefined;
} {
  const since = React.useRef(Date.now());
  const refetch = React.useRef(query.refetch);
  React.useEffect(() => {
    since.current = Date.now();
    void refetch.current();
  }, []);
  return { ready: query.isSuccess && query.dataUpdatedAt >= since.current, data: query.data };
}
