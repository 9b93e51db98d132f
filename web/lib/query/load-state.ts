/**
 * Whether a screen has nothing to show because its read failed: the read failed and no earlier
 * read left data. A later read that fails (the service gone for a moment) keeps what was shown;
 * the failure of a write is told by its own toast.
 */
export function loadFailed(query: { isError: boolean; data: unknown }): boolean {
  return query.isError && query.data === undefined;
}
