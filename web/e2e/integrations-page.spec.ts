// The integrations settings page in Chromium against the dev-service's Jira and Notion stand-in:
// the consent's return (connected, error), the accounts with their reconnect and remove, and the
// Jira project mapping in the post-connect dialog.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser } from "playwright-core";
import { launchBrowser, screenshot } from "./support/browser.ts";
import {
  openIntegrationsPage, pickOption, screenshotsInBothThemes, SETTLED, toast, until, webAccount, type WebAccount,
} from "./support/integrations.ts";

const jiraConnection = (id: string, fields: Record<string, unknown> = {}) => ({
  id, provider: "jira", displayName: "Acme Jira", isActive: true, needsReauth: false,
  metadata: { siteName: "acme", siteUrl: "https://acme.atlassian.net" }, accountId: `${id}-me`, ...fields,
});
const notionConnection = (id: string, fields: Record<string, unknown> = {}) => ({
  id, provider: "notion", displayName: "Team workspace", isActive: true, needsReauth: false,
  metadata: { workspaceName: "Team workspace" }, accountId: `${id}-me`, ...fields,
});
const issue = (connectionId: string, key: string, fields: Record<string, unknown> = {}) => ({
  connectionId, id: `${connectionId}-${key}`, key, title: `Ticket ${key}`, url: `https://acme.atlassian.net/browse/${key}`,
  updatedAt: new Date().toISOString(), ...fields,
});

describe("/settings/integrations", () => {
  let browser: Browser;
  const accounts: WebAccount[] = [];
  const account = async (name: string) => {
    const made = await webAccount(browser, name);
    accounts.push(made);
    return made;
  };

  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    for (const made of accounts) await made.close();
    await browser.close();
  });

  it("after connecting Jira without mappings, toasts, cleans the address and maps a project from the dialog", async () => {
    const me = await account("Jira Returner");
    const jira = `${me.userId}-jira`;
    await me.seed({
      integrationConnections: [jiraConnection(jira)],
      projectMappings: [],
      jiraIssues: [
        issue(jira, "XYZ-1", { project: "Zeta" }),
        issue(jira, "ABC-12", { project: "Alpha" }),
        // Older than ABC-12: a project's row takes its name from the newest of its items.
        issue(jira, "ABC-7", { project: "Alpha two", updatedAt: new Date(Date.now() - 60_000).toISOString() }),
        issue(jira, "-12", { project: "Nameless" }),
        issue(jira, "SOLO", { project: "Solo" }),
      ],
    });
    const { page } = me;
    await openIntegrationsPage(page, "?connected=jira");
    await toast(page, "Jira connected").waitFor(SETTLED);
    await page.waitForURL((address) => address.pathname === "/settings/integrations" && address.search === "");

    const dialog = page.getByRole("dialog", { name: "Jira connected" });
    await dialog.getByTestId("project-row").first().waitFor(SETTLED);
    const rows = await dialog.getByTestId("project-row").evaluateAll((items) =>
      items.map((item) => [item.getAttribute("aria-label"), item.querySelector(".font-mono")?.textContent, item.querySelector("button")?.textContent]));
    assert.deepEqual(rows, [["Alpha", "ABC", "No channel"], ["Zeta", "XYZ", "No channel"]]);
    await screenshotsInBothThemes(page, "integrations-mapping-dialog", screenshot);

    // "No tag" on a project without a mapping sends nothing; a channel sends the row's key and name.
    const zeta = dialog.getByTestId("project-row").filter({ hasText: "Zeta" });
    await zeta.getByRole("combobox").click();
    await pickOption(page, "No tag");
    const alpha = dialog.getByTestId("project-row").filter({ hasText: "Alpha" });
    await alpha.getByRole("combobox").click();
    await pickOption(page, "Deep work");
    await alpha.getByRole("combobox").filter({ hasText: "Deep work" }).waitFor(SETTLED);
    const puts = await me.requests("/api/integrations/jira/mappings", "PUT");
    assert.deepEqual(puts.map((entry) => JSON.parse(entry.body)), [{ projectKey: "ABC", projectName: "Alpha", tagId: me.tags.deep }]);
    assert.equal((await me.requests("/api/integrations/jira/mappings", "DELETE")).length, 0);

    // Back to "No tag" on the mapped row removes its mapping, the key encoded in the query.
    await alpha.getByRole("combobox").click();
    await pickOption(page, "No tag");
    await alpha.getByRole("combobox").filter({ hasText: "No channel" }).waitFor(SETTLED);
    assert.deepEqual((await me.requests("/api/integrations/jira/mappings", "DELETE")).map((entry) => entry.query), ["?projectKey=ABC"]);

    await dialog.getByRole("button", { name: "Done" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.getByText("Project mapping").waitFor();
  });

  it("opens no dialog when Jira already has a mapping, and only the toast for a provider it does not know", async () => {
    const me = await account("Jira Mapped");
    const jira = `${me.userId}-jira`;
    await me.seed({
      integrationConnections: [jiraConnection(jira)],
      jiraIssues: [issue(jira, "ABC-1", { project: "Alpha" })],
      projectMappings: [{ provider: "jira", projectKey: "ABC", projectName: "Alpha", tagId: me.tags.deep }],
    });
    const { page } = me;
    for (const provider of ["jira", "asana"]) {
      await openIntegrationsPage(page, `?connected=${provider}`);
      await toast(page, `${provider[0].toUpperCase()}${provider.slice(1)} connected`).waitFor(SETTLED);
      await page.getByTestId("project-row").filter({ hasText: "Deep work" }).waitFor(SETTLED);
      await until(async () => (await me.requests("/api/integrations/jira/mappings", "GET")).length >= 1, "the mappings read");
      await page.waitForTimeout(300);
      assert.equal(await page.getByRole("dialog").count(), 0, `no dialog after ${provider}`);
    }
  });

  it("shows a refused consent as a toast with the service's text and nothing else", async () => {
    const me = await account("Consent Refuser");
    await me.seed({ integrationConnections: [] });
    const { page } = me;
    await openIntegrationsPage(page, "?error=access_denied&connected=jira");
    const failed = toast(page, "Authentication failed");
    await failed.waitFor(SETTLED);
    assert.match(await failed.innerText(), /access_denied/);
    await page.waitForURL((address) => address.search === "");
    assert.equal(await toast(page, "Jira connected").count(), 0);
    assert.equal(await page.getByRole("dialog").count(), 0);
    await page.getByText("No Jira account connected").waitFor();
    await page.getByText("No Notion account connected").waitFor();
  });

  it("offers Reconnect for an expired account, and removes an account by its encoded id, keeping it on a 500", async () => {
    const me = await account("Account Keeper");
    const expired = `${me.userId}-jira/á b`;
    const notion = `${me.userId}-notion`;
    await me.seed({
      integrationConnections: [
        jiraConnection(expired, { displayName: "Old Jira", needsReauth: true }),
        notionConnection(notion),
      ],
      sourceConfigs: [],
    });
    const { page } = me;
    await openIntegrationsPage(page);
    const jira = page.getByTestId("integration-jira");
    const old = jira.getByTestId("integration-account").filter({ hasText: "Old Jira" });
    await old.getByText("Disconnected — needs re-authentication").waitFor(SETTLED);
    await old.getByRole("button", { name: "Reconnect" }).waitFor();
    assert.equal(await jira.getByText("Project mapping").count(), 0, "no mapping without a working account");
    const notionSection = page.getByTestId("integration-notion");
    await notionSection.getByText("Team workspace", { exact: true }).last().waitFor();
    await notionSection.getByRole("heading", { name: "Tables" }).waitFor();
    await notionSection.getByText("No table yet — add the Notion tables that hold your tasks.").waitFor(SETTLED);
    await screenshotsInBothThemes(page, "integrations-page", screenshot);

    page.on("dialog", (dialog) => void dialog.accept());
    await me.fault({ method: "DELETE", path: "/api/integrations", status: 500, body: { error: "down" } });
    await old.getByRole("button", { name: "Remove connection" }).click();
    await toast(page, "Failed to disconnect").waitFor(SETTLED);
    assert.equal(await old.count(), 1, "the account stays after a failed removal");

    // A retry, not the second half of a double click: the press guard holds 500 ms after a press.
    await page.waitForTimeout(600);
    await old.getByRole("button", { name: "Remove connection" }).click();
    await toast(page, "Integration disconnected").waitFor(SETTLED);
    await old.waitFor({ state: "detached", ...SETTLED });
    await jira.getByText("No Jira account connected").waitFor(SETTLED);
    const removals = await me.requests("/api/integrations", "DELETE");
    assert.deepEqual(removals.map((entry) => [new URLSearchParams(entry.query).get("id"), entry.status]), [[expired, 500], [expired, 200]]);
    assert.ok(removals.every((entry) => !/[/ á]/.test(entry.query)), "the id travels encoded");
  });
});
