import type { Locator, Page } from "playwright-core";

/**
 * Drags a board card onto a target with real pointer moves, as a user does: a press inside the
 * card, a short move that starts the drag, then over the target 200 px below its top.
 */
export async function dragCard(page: Page, card: Locator, target: Locator): Promise<void> {
  const from = (await card.boundingBox())!;
  const to = (await target.boundingBox())!;
  await page.mouse.move(from.x + 60, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + 80, from.y + from.height / 2 + 10, { steps: 4 });
  await page.mouse.move(to.x + to.width / 2, to.y + 200, { steps: 10 });
  await page.mouse.up();
}
