/** One day's planning and wrap-up; a day counts as planned once its record exists. */
export interface DailyRitual {
  /** "yyyy-MM-dd". */
  date: string;
  highlightId: string | null;
  /** Task ids in the planned order of the day. */
  timeline: string[];
  /** The wrap-up notes, HTML. */
  notes: string | null;
  /** Set once the day's wrap-up is finished. */
  wrapupCompletedAt: string | null;
}
