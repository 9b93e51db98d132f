import type { Context } from "../server.ts";
import { text, type Handler, type Reply, type Request } from "../http.ts";

/** Wraps a handler that needs a signed-in user; others get 401 "Unauthorized". */
export function signedIn(context: Context, handler: (req: Request, userId: string) => Reply | Promise<Reply>): Handler {
  return (req) => {
    const userId = context.userOf(req);
    return userId ? handler(req, userId) : text("Unauthorized", 401);
  };
}
