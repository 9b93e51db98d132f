import { useQuery } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { withQuery } from "@/lib/api/paths";
import { tagKeys } from "@/lib/query/keys";
import type { TagRequestBody } from "@/lib/tags/form";
import type { Tag } from "@/lib/types";
import { useWrite, type WriteSpec } from "./write";

/** The contexts, each with its channels in `children`. */
export function useTags() {
  return useQuery({
    queryKey: tagKeys.all,
    queryFn: () => ApiClient.get<Tag[]>("/api/tags"),
  });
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
    request: (body) => ApiClient.post<Tag>("/api/tags", body),
    loading: "Creating tag...",
    success: "Tag created",
    error: "Failed to create tag",
    logLabel: "Failed to create tag:",
  });
}

export function useUpdateTag() {
  return useWrite<Tag, TagRequestBody & { id: string }, Tag[] | undefined>({
    ...TAG_WRITE,
    request: (body) => ApiClient.patch<Tag>(withQuery("/api/tags", { id: body.id }), body),
    loading: "Updating tag...",
    success: "Tag updated",
    error: "Failed to update tag",
    logLabel: "Failed to update tag:",
  });
}

export function useDeleteTag() {
  return useWrite<unknown, string, Tag[] | undefined>({
    ...TAG_WRITE,
    request: (id) => ApiClient.delete(withQuery("/api/tags", { id })),
    loading: "Deleting tag...",
    success: "Tag deleted",
    error: "Failed to delete tag",
    logLabel: "Failed to delete tag:",
  });
}
