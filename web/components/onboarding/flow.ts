// Where the tutorial starts and how it moves on. Pure.

export const STEP_COUNT = 7;
/** The step that connects the calendars; the consent returns to it. */
export const CALENDAR_STEP = 5;
export const ONBOARDING_ROUTE = "/onboarding";

export interface OnboardingStart {
  step: number;
  /** The calendar consent came back refused, with the service's reason. */
  authError: string | null;
}

/**
 * The first step for the page's query: the calendar step when the calendar consent came back (the mark
 * `onboarding=true`, or an `error`), else the first.
 */
export function startOf(search: string): OnboardingStart {
  const params = new URLSearchParams(search);
  const error = params.get("error");
  if (error !== null) return { step: CALENDAR_STEP, authError: error };
  return { step: params.get("onboarding") === "true" ? CALENDAR_STEP : 1, authError: null };
}

/**
 * The step after a press on step `from`'s button. A press that does not come from the step on screen (a step
 * that is leaving, a second click that arrives after the first moved on) changes nothing, so a double press
 * never skips a step; the last step leads nowhere.
 */
export function stepAfter(current: number, from: number): number {
  if (from !== current || current >= STEP_COUNT) return current;
  return current + 1;
}
