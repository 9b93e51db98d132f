import { useQuery } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { tagKeys } from "@/lib/query/keys";
import type { Tag } from "@/lib/types";

/** The contexts, each with its channels in `children`. */
export function useTags() {
  return useQuery({
    queryKey: tagKeys.all,
    queryFn: () => ApiClient.get<Tag[]>("/api/tags"),
  });
}
