import { RouteRegion } from "@/components/layout/route-region";

export default function SettingsPage() {
  return <RouteRegion name="settings" />;
}
