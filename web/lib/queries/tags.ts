import * as React from "react";
import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { withQuery } from "@/lib/api/paths";
import { tagKeys } from "@/lib/query/keys";
import type { TagRequestBody } from "@/lib/tags/form";
import type { Tag } from "@/lib/types";
import { NOT_KEPT, type Verdict } from "@/lib/writes/outcome";
import { useWrite, type WriteSpec } from "./write";

/** The contexts, each with its channels in `children`. */
const tagsQuery = { queryKey: tagKeys.all, queryFn: () => ApiClient.get<Tag[]>("/api/tags") };

export function useTags() {
  return useQuery(tagsQuery);
}

/**
 * The tag tree at the moment of asking: the cached one, else the read under way (or a new one).
 * For a decision that cannot wait for a render, such as a send pressed before the tags arrived;
 * a read that fails gives undefined, so that the send goes on without them.
 */
export function useTagsNow(): () => Promise<Tag[] | undefined> {
  const client = useQueryClient();
  return React.useCallback(() => client.ensureQueryData(tagsQuery).catch(() => undefined), [client]);
}

/** Contexts and channels in one list. */
function everyTag(tree: readonly Tag[] | undefined): Tag[] {
  return (tree ?? []).flatMap((tag) => [tag, ...(tag.children ?? [])]);
}

/** The tag tree as the service holds it now, put in the cache. */
async function readTagsAgain(client: QueryClient): Promise<Tag[]> {
  await client.cancelQueries({ queryKey: tagKeys.all });
  return client.fetchQuery({ queryKey: tagKeys.all, queryFn: () => ApiClient.get<Tag[]>("/api/tags"), staleTime: 0 });
}

/** A tag the tree did not hold before, with the name and parent sent. */
export function findCreatedTag(fresh: readonly Tag[], before: readonly Tag[] | undefined, body: TagRequestBody): Verdict<Tag> {
  const known = new Set(everyTag(before).map((t) => t.id));
  const found = everyTag(fresh).find(
    (t) => !known.has(t.id) && t.name === body.name.trim() && (t.parentId ?? null) === (body.parentId ?? null),
  );
  return found ?? NOT_KEPT;
}

// The tag writes change the list only through the fetch that follows their success: the
// "optimistic" step keeps the cached tree as it is, so that a failure puts back exactly it.
// The other windows see the change when they next fetch their tags.
const TAG_WRITE = {
  optimistic: { key: tagKeys.all, apply: (cached: Tag[] | undefined) => cached },
  invalidate: [tagKeys.all],
} satisfies Partial<WriteSpec<unknown, unknown, Tag[] | undefined>>;

export function useCreateTag() {
  return useWrite<Tag, TagRequestBody, Tag[] | undefined>({
    ...TAG_WRITE,
    request: (body, _client, options) => ApiClient.post<Tag>("/api/tags", body, options),
    keyed: "tags:create",
    confirm: async (body, client, context) => findCreatedTag(await readTagsAgain(client), context.previous, body),
    loading: "Creating tag...",
    success: "Tag created",
    error: "Failed to create tag",
    logLabel: "Failed to create tag:",
  });
}

export function useUpdateTag() {
  return useWrite<Tag, Partial<TagRequestBody> & { id: string }, Tag[] | undefined>({
    ...TAG_WRITE,
    request: (body, _client, options) => ApiClient.patch<Tag>(withQuery("/api/tags", { id: body.id }), body, options),
    confirm: async (body, client) => {
      const now = everyTag(await readTagsAgain(client)).find((t) => t.id === body.id);
      // Only the fields sent are measured: each holds its sent value when the write landed.
      const held = now !== undefined
        && (body.name === undefined || now.name === body.name.trim())
        && (body.color === undefined || now.color === body.color)
        && (body.isPersonal === undefined || now.isPersonal === body.isPersonal)
        && (body.isDefault === undefined || now.isDefault === body.isDefault);
      return held ? now : NOT_KEPT;
    },
    loading: "Updating tag...",
    success: "Tag updated",
    error: "Failed to update tag",
    logLabel: "Failed to update tag:",
  });
}

export function useDeleteTag() {
  return useWrite<unknown, string, Tag[] | undefined>({
    ...TAG_WRITE,
    request: (id, _client, options) => ApiClient.delete(withQuery("/api/tags", { id }), options),
    confirm: async (id, client) => (everyTag(await readTagsAgain(client)).some((t) => t.id === id) ? NOT_KEPT : {}),
    loading: "Deleting tag...",
    success: "Tag deleted",
    error: "Failed to delete tag",
    logLabel: "Failed to delete tag:",
  });
}
