import { useQuery } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { userProfileKeys } from "@/lib/query/keys";
import type { UserProfile } from "@/lib/types";

async function fetchProfile(): Promise<UserProfile> {
  try {
    return await ApiClient.get<UserProfile>("/api/user/profile");
  } catch (error) {
    console.error("Error fetching profile:", error);
    throw error;
  }
}

/** The account's kind of sign-in, asked once each time a screen that shows it opens; unknown when refused. */
export function useUserProfile() {
  return useQuery({
    queryKey: userProfileKeys.all,
    queryFn: fetchProfile,
    refetchOnMount: "always",
    refetchOnWindowFocus: false,
    retry: false,
  });
}
