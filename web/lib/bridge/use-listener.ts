import { useEffect } from "react";

import type { UnlistenFn } from "./index";

/**
 * Keeps a listener registered for as long as the calling view is mounted (and `register`
 * stays the same function); null registers nothing. A registration that fails is simply absent.
 */
export function useListener(register: (() => Promise<UnlistenFn>) | null) {
  useEffect(() => {
    if (!register) return;
    let stopped = false;
    let unlisten: UnlistenFn | null = null;
    register().then(
      (stop) => {
        if (stopped) stop();
        else unlisten = stop;
      },
      (error) => console.error("[dashboard] a listener could not be registered:", error),
    );
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, [register]);
}
