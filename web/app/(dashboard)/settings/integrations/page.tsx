import { IntegrationsPage } from "@/components/settings/integrations-page";

export default function IntegrationsSettingsRoute() {
  return <IntegrationsPage />;
}
