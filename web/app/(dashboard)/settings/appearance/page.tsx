import { AppearancePage } from "@/components/settings/appearance-page";

export default function AppearancePageRoute() {
  return <AppearancePage />;
}
