import type { Context } from "../server.ts";
import { json, type Router } from "../http.ts";
import { signedIn } from "./auth-guard.ts";

/** The user's tags as a tree: contexts at the top, each with its channels. */
export function tagTree(context: Context, userId: string) {
  const own = context.data.tags.filter((t) => t.userId === userId).map(({ userId: _owner, ...tag }) => tag);
  return own
    .filter((t) => t.parentId === null)
    .map((parent) => ({ ...parent, children: own.filter((t) => t.parentId === parent.id).map((c) => ({ ...c, children: [] })) }));
}

export function registerTagRoutes(router: Router, context: Context) {
  router.get("/api/tags", signedIn(context, (_req, userId) => json(tagTree(context, userId))));
}
