/**
 * The letters shown in place of a missing picture. Without a name: the e-mail's first letter in upper case, or
 * "U". With one: the first characters of its first two words as typed (not upper-cased); runs of spaces, or
 * spaces at the ends, make no empty word, so "  ada  lovelace " still gives "al".
 */
export function initialsOf(name: string | null | undefined, email: string | null | undefined): string {
  const parts = (name ?? "").split(" ").filter((part) => part.length > 0);
  if (parts.length === 0) return email ? email.charAt(0).toUpperCase() : "U";
  return parts
    .slice(0, 2)
    .map((part) => Array.from(part)[0])
    .join("");
}

/** The name a screen shows for the account. */
export const displayNameOf = (name: string | null | undefined) => (name && name.trim() ? name : "User");
