// The calendar timeline's grid, shared with the lists that drag tasks onto it.

/** Pixels of one time slot. */
export const SLOT_HEIGHT_PX = 32;
/** Minutes of one slot. */
export const SLOT_MINUTES = 30;
/** Drops and drags snap to this many minutes. */
export const SNAP_MINUTES = 5;
/** First hour shown. */
export const START_HOUR = 6;
/** Last hour shown. */
export const END_HOUR = 22;
/** Length of a dragged task or item without a duration, and of an event without an end. */
export const DEFAULT_DURATION_MINUTES = 30;
/** Events shorter than this are drawn in the compact form. */
export const COMPACT_EVENT_MINUTES = 45;
