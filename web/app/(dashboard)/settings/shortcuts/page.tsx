import { ShortcutsPage } from "@/components/settings/shortcuts-page";

export default function ShortcutsSettingsRoute() {
  return <ShortcutsPage />;
}
