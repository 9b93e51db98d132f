import { TagsPage } from "@/components/settings/tags-page";

export default function TagsSettingsRoute() {
  return <TagsPage />;
}
