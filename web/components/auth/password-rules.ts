// The rules a new password must meet, in the order the forms list them.

export interface PasswordRule {
  text: string;
  test: (password: string) => boolean;
}

const SPECIAL_CHARACTERS = "!@#$%^&*()_+-=[]{}|;:,.<>?";

export const PASSWORD_RULES: readonly PasswordRule[] = [
  { text: "8 caractères minimum", test: (password) => password.length >= 8 },
  { text: "1 majuscule", test: (password) => /[A-Z]/.test(password) },
  { text: "1 minuscule", test: (password) => /[a-z]/.test(password) },
  { text: "1 chiffre", test: (password) => /[0-9]/.test(password) },
  { text: "1 caractère spécial", test: (password) => [...password].some((c) => SPECIAL_CHARACTERS.includes(c)) },
];

/** The texts of the rules the password breaks, in rule order. */
export function brokenPasswordRules(password: string): string[] {
  return PASSWORD_RULES.filter((rule) => !rule.test(password)).map((rule) => rule.text);
}

export function isValidPassword(password: string): boolean {
  return password !== "" && brokenPasswordRules(password).length === 0;
}

/** The form's error for a password that breaks rules, or null for a valid one. */
export function passwordRulesError(password: string): string | null {
  if (isValidPassword(password)) return null;
  return `Le mot de passe doit contenir: ${brokenPasswordRules(password).join(", ")}`;
}

export const PASSWORD_MISMATCH = "Les mots de passe ne correspondent pas";

/** A new password's checks, as sign-up and reset run them: the rules, then the confirmation. */
export function newPasswordError(password: string, confirmation: string): string | null {
  return passwordRulesError(password) ?? (confirmation === password ? null : PASSWORD_MISMATCH);
}

/** The sign-up form's checks, in order; null when the form may be sent. */
export function signupError(name: string, password: string, confirmation: string): string | null {
  if (name.trim() === "") return "Le nom est requis";
  return newPasswordError(password, confirmation);
}
