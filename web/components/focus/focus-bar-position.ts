// Where the focus-bar window goes when its page starts: back to its stored place when that
// place is still on a monitor, otherwise to the primary monitor's top right corner.
import type { Monitor, PhysicalPosition, PhysicalSize } from "@/lib/bridge";

/** The focus bar's stored place: the window's outer position in physical pixels. */
export type FocusBarPosition = PhysicalPosition;

export const FOCUS_BAR_POSITION_KEY = "quorvel-focus-bar-position";
/** A stored place this close to a monitor's right or bottom edge would leave the bar out of reach. */
const EDGE_PX = 40;
/** The corner margin, in points. */
const MARGIN_PT = 24;
export const SAVE_DELAY_MS = 300;

/** The stored place, or null when it is missing, not JSON or not two numbers. */
export function readFocusBarPosition(raw: string | null): FocusBarPosition | null {
  if (!raw) return null;
  try {
    const value = JSON.parse(raw) as { x?: unknown; y?: unknown } | null;
    const { x, y } = value ?? {};
    return typeof x === "number" && Number.isFinite(x) && typeof y === "number" && Number.isFinite(y) ? { x, y } : null;
  } catch {
    return null;
  }
}

function onMonitor({ x, y }: PhysicalPosition, { position, size }: Monitor): boolean {
  return x >= position.x && x < position.x + size.width - EDGE_PX && y >= position.y && y < position.y + size.height - EDGE_PX;
}

/** The place to move the window to, or null to leave it where the shell put it. */
export function focusBarPlacement(
  stored: FocusBarPosition | null,
  monitors: readonly Monitor[],
  primary: Monitor | null,
  outer: PhysicalSize | null,
): PhysicalPosition | null {
  if (stored && monitors.some((monitor) => onMonitor(stored, monitor))) return stored;
  if (!primary) return null;
  const margin = Math.round(MARGIN_PT * primary.scaleFactor);
  return {
    x: primary.position.x + primary.size.width - (outer?.width ?? 0) - margin,
    y: primary.position.y + margin,
  };
}
