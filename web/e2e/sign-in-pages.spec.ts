// The sign-in, sign-up, e-mail and password pages in Chromium against the real
// dev-service: the web build's flows end to end, and the desktop build's
// differences through the simulated shell.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, Page } from "playwright-core";
import {
  expireCodes,
  googleOnlyUser,
  PASSWORD,
  pasteCode,
  pendingCode,
  servicePost,
  signInOnLoginPage,
  toastTexts,
  uniqueEmail,
  verifiedUser,
} from "./support/accounts.ts";
import { launchBrowser, openContext, screenshot, serviceUrl } from "./support/browser.ts";
import { SimulatedShell } from "./support/shell.ts";

const url = (path: string) => `${serviceUrl()}${path}`;
const errorBox = (page: Page) => page.getByTestId("auth-error");

async function errorText(page: Page): Promise<string> {
  await errorBox(page).waitFor();
  return (await errorBox(page).innerText()).trim();
}

async function digits(page: Page): Promise<string> {
  const values: string[] = [];
  for (let i = 1; i <= 6; i++) values.push(await page.getByLabel(`Digit ${i}`).inputValue());
  return values.join("");
}

describe("web build: sign-up, e-mail confirmation and sign-in", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser({ splash: "real" }); });
  after(async () => { await browser.close(); });

  it("signs up, confirms the address with the code (pasted with dashes), signs in and reaches the dashboard", async () => {
    const context = await openContext(browser);
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    const email = uniqueEmail("signup");

    await page.goto(url("/login/?mode=signup"));
    assert.equal(await page.getByRole("tab", { name: "Inscription" }).getAttribute("aria-selected"), "true");
    await page.getByPlaceholder("Nom complet").fill("  Ada Lovelace ");
    await page.getByPlaceholder("Email").fill(email);
    await page.getByPlaceholder("Mot de passe", { exact: true }).fill(PASSWORD);
    await page.getByPlaceholder("Confirmer le mot de passe").fill(PASSWORD);
    await page.getByRole("button", { name: "Créer un compte" }).click();

    await page.waitForURL(url(`/verify-email/?email=${encodeURIComponent(email)}`));
    assert.equal(await page.getByTestId("code-address").innerText(), email);
    const code = await pendingCode(email, "verify-email");
    assert.ok(code);
    // Six digits pasted with dashes fill the boxes and are sent without pressing the button.
    await pasteCode(page, `${code.slice(0, 2)}-${code.slice(2, 4)}-${code.slice(4)}`);
    await page.waitForURL(url("/login/?verified=true"));
    await page.getByText("Email vérifié ! Vous pouvez maintenant vous connecter.").waitFor();

    await page.getByPlaceholder("Email").fill(email);
    await page.getByPlaceholder("Mot de passe", { exact: true }).fill(PASSWORD);
    await page.getByRole("button", { name: "Se connecter" }).click();
    await page.waitForURL(url("/backlog/"));
    await page.getByTestId("splash-screen").waitFor();
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
    assert.equal(await page.getByTestId("splash-screen").count(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("checks the sign-up form in order and names only the broken password rules", async () => {
    const context = await openContext(browser);
    const page = await context.newPage();
    await page.goto(url("/login/?mode=signup"));
    const submit = page.getByRole("button", { name: "Créer un compte" });
    const fill = async (name: string, password: string, confirmation: string) => {
      await page.getByPlaceholder("Nom complet").fill(name);
      await page.getByPlaceholder("Email").fill(uniqueEmail("rules"));
      await page.getByPlaceholder("Mot de passe", { exact: true }).fill(password);
      await page.getByPlaceholder("Confirmer le mot de passe").fill(confirmation);
    };

    await fill("   ", PASSWORD, PASSWORD);
    await submit.click();
    assert.equal(await errorText(page), "Le nom est requis");

    await fill("Ada", "Abcdefg1/", "Abcdefg1/");
    const checklist = page.getByTestId("password-checklist");
    assert.deepEqual(await checklist.locator("li[data-met=false]").allInnerTexts(), ["1 caractère spécial"]);
    assert.equal(await checklist.locator("p").getAttribute("data-met"), "false");
    await submit.click();
    assert.equal(await errorText(page), "Le mot de passe doit contenir: 1 caractère spécial");

    await fill("Ada", "Abcdefg1!", "Abcdefg1?");
    assert.equal(await checklist.locator("p").getAttribute("data-met"), "true");
    await page.getByText("Les mots de passe ne correspondent pas").first().waitFor();
    await submit.click();
    assert.equal(await errorText(page), "Les mots de passe ne correspondent pas");

    // Switching tabs clears the error.
    await page.getByRole("tab", { name: "Connexion" }).click();
    await errorBox(page).waitFor({ state: "detached" });
    assert.equal(await page.getByPlaceholder("Nom complet").count(), 0);
    assert.equal(await page.getByText("Mot de passe oublié ?").count(), 1);

    // The eye button shows the password.
    const field = page.getByPlaceholder("Mot de passe", { exact: true });
    assert.equal(await field.getAttribute("type"), "password");
    await page.getByRole("button", { name: "Afficher le mot de passe" }).click();
    assert.equal(await field.getAttribute("type"), "text");
    await context.close();
  });

  it("maps the service's refusals: a Google account, an unconfirmed address, wrong credentials", async () => {
    const context = await openContext(browser);
    const page = await context.newPage();
    const google = await googleOnlyUser();
    const GOOGLE_MESSAGE = "Cet email est associé à un compte Google. Veuillez vous connecter avec Google.";

    await page.goto(url("/login/?mode=signup"));
    await page.getByPlaceholder("Nom complet").fill("G");
    await page.getByPlaceholder("Email").fill(google);
    await page.getByPlaceholder("Mot de passe", { exact: true }).fill(PASSWORD);
    await page.getByPlaceholder("Confirmer le mot de passe").fill(PASSWORD);
    await page.getByRole("button", { name: "Créer un compte" }).click();
    assert.equal(await errorText(page), GOOGLE_MESSAGE);

    const signIn = async (email: string, password: string) => {
      await page.goto(url("/login/"));
      await page.getByPlaceholder("Email").fill(email);
      await page.getByPlaceholder("Mot de passe", { exact: true }).fill(password);
      await page.getByRole("button", { name: "Se connecter" }).click();
    };
    await signIn(google, PASSWORD);
    assert.equal(await errorText(page), GOOGLE_MESSAGE);

    const known = await verifiedUser();
    await signIn(known.email, "Wrong-pass-9!");
    assert.equal(await errorText(page), "Email ou mot de passe incorrect");

    const unconfirmed = uniqueEmail("unconfirmed");
    await servicePost("/api/auth/signup", { email: unconfirmed, password: PASSWORD, name: "U" });
    await signIn(unconfirmed, PASSWORD);
    await page.waitForURL(url(`/verify-email/?email=${encodeURIComponent(unconfirmed)}`));
    await context.close();
  });

  it("shows each confirmation toast once per visit, both when both are asked for", async () => {
    const context = await openContext(browser);
    const page = await context.newPage();
    await page.goto(url("/login/?verified=true&reset=true&email=someone%40example.com"));
    await page.getByText("Mot de passe réinitialisé ! Vous pouvez maintenant vous connecter.").waitFor();
    await page.waitForTimeout(500);
    const texts = await toastTexts(page);
    assert.equal(texts.filter((t) => t.includes("Email vérifié !")).length, 1);
    assert.equal(texts.filter((t) => t.includes("Mot de passe réinitialisé !")).length, 1);
    assert.equal(await page.getByPlaceholder("Email").inputValue(), "someone@example.com");
    await screenshot(page, "login-web");

    await page.goto(url("/login/?from=waitlist"));
    await page.getByText("Plus qu'une étape...").waitFor();
    await page.getByText("Créez votre compte pour accéder à Quorvel.").waitFor();
    await context.close();
  });
});

describe("web build: the code pages", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser({ splash: "real" }); });
  after(async () => { await browser.close(); });

  it("refuses a wrong or expired confirmation code, clears the boxes, and resends after a cool-down", async () => {
    const context = await openContext(browser);
    const page = await context.newPage();
    await page.clock.install();
    const email = uniqueEmail("verify");
    await servicePost("/api/auth/signup", { email, password: PASSWORD, name: "V" });
    const code = (await pendingCode(email, "verify-email"))!;
    const wrong = String((Number(code) + 1) % 1_000_000).padStart(6, "0");

    await page.goto(url(`/verify-email/?email=${encodeURIComponent(email)}`));
    assert.equal(await page.getByRole("button", { name: "Vérifier" }).isDisabled(), true);
    await pasteCode(page, wrong);
    assert.equal(await errorText(page), "Code invalide");
    await page.waitForFunction(() => (document.querySelector('[aria-label="Digit 1"]') as HTMLInputElement).value === "");
    assert.equal(await digits(page), "");

    const resend = page.getByTestId("resend-code");
    await resend.click();
    await page.getByText("Renvoyer dans 60s").waitFor();
    assert.equal(await resend.isDisabled(), true);
    const fresh = (await pendingCode(email, "verify-email"))!;
    // One step a second, down to 1, then the button is back.
    for (let left = 59; left >= 1; left--) {
      await page.clock.runFor(1000);
      await page.getByText(`Renvoyer dans ${left}s`).waitFor({ timeout: 2000 });
    }
    await page.clock.runFor(1000);
    await page.getByText("Renvoyer le code").waitFor();
    assert.equal(await resend.isDisabled(), false);

    await expireCodes(email);
    await pasteCode(page, fresh);
    assert.equal(await errorText(page), "Code expiré. Veuillez en demander un nouveau.");
    assert.equal(await digits(page), "");
    await context.close();
  });

  it("asks for the address when the link carries none", async () => {
    const context = await openContext(browser);
    const page = await context.newPage();
    await page.goto(url("/verify-email/"));
    await page.getByText("Email requis").waitFor();
    await page.getByText("Veuillez vous inscrire pour recevoir un code de vérification.").waitFor();
    await page.getByRole("link", { name: "Retour à la connexion" }).click();
    await page.waitForURL(url("/login/"));

    await page.goto(url("/reset-password/"));
    await page.getByText("Veuillez demander un code de réinitialisation.").waitFor();
    await page.getByRole("link", { name: "Demander un code" }).click();
    await page.waitForURL(url("/forgot-password/"));
    await context.close();
  });

  it("resets a forgotten password: wrong, replaced and expired codes send the user back, the right one resets", async () => {
    const context = await openContext(browser);
    const page = await context.newPage();
    const { email } = await verifiedUser();
    const NEW_PASSWORD = "Reset-pass-2?";

    await page.goto(url("/forgot-password/"));
    const send = page.getByRole("button", { name: "Envoyer le code" });
    assert.equal(await send.isDisabled(), true);
    await page.getByPlaceholder("Email").fill(email);
    await send.click();
    await page.waitForURL(url(`/reset-password/?email=${encodeURIComponent(email)}`));
    await page.getByRole("heading", { name: "Vérifier le code" }).waitFor();

    const enterCode = async (value: string) => {
      await pasteCode(page, value);
      // No automatic submit on this page.
      await page.waitForTimeout(200);
      assert.equal(await page.getByRole("heading", { name: "Vérifier le code" }).count(), 1);
      await page.getByRole("button", { name: "Vérifier le code" }).click();
    };
    const setPasswords = async () => {
      await page.getByRole("heading", { name: "Nouveau mot de passe" }).waitFor();
      await page.getByText("Code vérifié").waitFor();
      const reset = page.getByRole("button", { name: "Réinitialiser le mot de passe" });
      await page.getByPlaceholder("Nouveau mot de passe").fill("weak");
      await page.getByPlaceholder("Confirmer le mot de passe").fill("weak");
      assert.equal(await reset.isDisabled(), true, "a password that breaks the rules");
      await page.getByPlaceholder("Nouveau mot de passe").fill(NEW_PASSWORD);
      assert.equal(await reset.isDisabled(), true, "two different passwords");
      await page.getByPlaceholder("Confirmer le mot de passe").fill(NEW_PASSWORD);
      await reset.click();
    };

    let code = (await pendingCode(email, "reset-password"))!;
    await enterCode(String((Number(code) + 1) % 1_000_000).padStart(6, "0"));
    assert.equal(await errorText(page), "Code invalide");
    assert.equal(await digits(page), "");

    // A code replaced meanwhile (a second request) is refused at the last step.
    await enterCode(code);
    await page.getByRole("heading", { name: "Nouveau mot de passe" }).waitFor();
    await servicePost("/api/auth/forgot-password", { email });
    await setPasswords();
    assert.equal(await errorText(page), "Code invalide. Veuillez recommencer.");
    await page.getByRole("heading", { name: "Vérifier le code" }).waitFor();
    assert.equal(await digits(page), "");

    // An expired one likewise.
    code = (await pendingCode(email, "reset-password"))!;
    await enterCode(code);
    await page.getByRole("heading", { name: "Nouveau mot de passe" }).waitFor();
    await expireCodes(email);
    await setPasswords();
    assert.equal(await errorText(page), "Code expiré. Veuillez recommencer.");
    await page.getByRole("heading", { name: "Vérifier le code" }).waitFor();

    // Resend, then the right code resets the password.
    await page.getByTestId("resend-code").click();
    await page.getByText(/Renvoyer dans \d+s/).waitFor();
    code = (await pendingCode(email, "reset-password"))!;
    await enterCode(code);
    await setPasswords();
    await page.waitForURL(url("/login/?reset=true"));
    await page.getByText("Mot de passe réinitialisé ! Vous pouvez maintenant vous connecter.").waitFor();

    await signInOnLoginPage(page, email, NEW_PASSWORD);
    await context.close();
  });
});

describe("desktop build: the sign-in pages through the shell", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser({ splash: "real" }); });
  after(async () => { await browser.close(); });

  it("sends an unconfirmed sign-in to the code page, whose requests reach the service's server, then signs in", async () => {
    const keychain: { item: { token: string; expires_at: number | null } | null } = { item: null };
    const shell = await SimulatedShell.open(browser, { labels: ["main"], path: "/login/" });
    shell.handle("get_auth_token", () => keychain.item);
    shell.handle("set_auth_token", (args) => {
      keychain.item = { token: String(args.token), expires_at: typeof args.expiresAt === "number" ? args.expiresAt : null };
      return null;
    });
    shell.handle("clear_auth_token", () => {
      keychain.item = null;
      return null;
    });
    shell.handle("plugin:updater|check", () => null);
    const page = shell.page("main");
    // The page loaded before the handlers existed: start it again with them in place.
    await page.reload();

    const email = uniqueEmail("desktop");
    await page.getByRole("tab", { name: "Inscription" }).click();
    await page.getByPlaceholder("Nom complet").fill("Desk Top");
    await page.getByPlaceholder("Email").fill(email);
    await page.getByPlaceholder("Mot de passe", { exact: true }).fill(PASSWORD);
    await page.getByPlaceholder("Confirmer le mot de passe").fill(PASSWORD);
    await page.getByRole("button", { name: "Créer un compte" }).click();
    await page.waitForURL(/\/verify-email\//);

    await page.goto(url("/login/"));
    await page.getByPlaceholder("Email").fill(email);
    await page.getByPlaceholder("Mot de passe", { exact: true }).fill(PASSWORD);
    await page.getByRole("button", { name: "Se connecter" }).click();
    await page.waitForURL(url(`/verify-email/?email=${encodeURIComponent(email)}`));

    const requests: string[] = [];
    page.on("request", (request) => requests.push(request.url()));
    const code = (await pendingCode(email, "verify-email"))!;
    await pasteCode(page, code);
    await page.waitForURL(url("/login/?verified=true"));
    assert.ok(requests.includes("http://localhost:8788/api/auth/verify-email"), requests.join("\n"));

    await page.getByPlaceholder("Email").fill(email);
    await page.getByPlaceholder("Mot de passe", { exact: true }).fill(PASSWORD);
    await page.getByRole("button", { name: "Se connecter" }).click();
    await page.getByText("Connexion réussie !").waitFor();
    await page.waitForURL(url("/"));
    assert.ok(keychain.item?.token, "the token went to the keychain");
    assert.equal(shell.callsOf("set_auth_token").length, 1);

    // The stored session opens the dashboard: splash, then the frame.
    shell.handle("plugin:global-shortcut|register", () => null);
    await page.goto(url("/kanban/"));
    await page.getByTestId("splash-screen").waitFor();
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
    await shell.close();
  });
});
