// @vitest-environment node
import { describe, expect, it } from "vitest";
import { brokenPasswordRules, isValidPassword, passwordRulesError, signupError } from "./password-rules";

describe("password rules", () => {
  it.each([
    ["", ["8 caractères minimum", "1 majuscule", "1 minuscule", "1 chiffre", "1 caractère spécial"]],
    ["Abcdefg1", ["1 caractère spécial"]],
    // A slash is not one of the special characters.
    ["Abcdefg1/", ["1 caractère spécial"]],
    ["Abcdefg1!", []],
    ["Ab1!", ["8 caractères minimum"]],
    ["abcdefg1!", ["1 majuscule"]],
    ["ABCDEFG1!", ["1 minuscule"]],
    ["Abcdefgh!", ["1 chiffre"]],
    // Accented capitals are not A to Z.
    ["Éabcdefg1!", ["1 majuscule"]],
    ["ABCDEFGH", ["1 minuscule", "1 chiffre", "1 caractère spécial"]],
    ...[..."!@#$%^&*()_+-=[]{}|;:,.<>?"].map((c) => [`Abcdefg1${c}`, []] as [string, string[]]),
    ...[..."/~`'\"\\ "].map((c) => [`Abcdefg1${c}`, ["1 caractère spécial"]] as [string, string[]]),
  ])("%j breaks %j", (password, broken) => {
    expect(brokenPasswordRules(password)).toEqual(broken);
    expect(isValidPassword(password)).toBe(broken.length === 0);
  });

  it("words the form's error with the broken rules in order", () => {
    expect(passwordRulesError("abc")).toBe("Le mot de passe doit contenir: 8 caractères minimum, 1 majuscule, 1 chiffre, 1 caractère spécial");
    expect(passwordRulesError("Abcdefg1!")).toBeNull();
  });
});

describe("the sign-up form's checks", () => {
  it.each([
    ["a name of spaces comes first", "   ", "weak", "other", "Le nom est requis"],
    ["then the rules", "Ada", "abcdefg1", "abcdefg1", "Le mot de passe doit contenir: 1 majuscule, 1 caractère spécial"],
    ["then the confirmation", "Ada", "Abcdefg1!", "Abcdefg1?", "Les mots de passe ne correspondent pas"],
    ["a name with spaces around is fine", "  Ada  ", "Abcdefg1!", "Abcdefg1!", null],
  ])("%s", (_name, name, password, confirmation, expected) => {
    expect(signupError(name, password, confirmation)).toBe(expected);
  });
});
