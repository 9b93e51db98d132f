import { SettingsIndexPage } from "@/components/settings/settings-index-page";

export default function SettingsRoute() {
  return <SettingsIndexPage />;
}
