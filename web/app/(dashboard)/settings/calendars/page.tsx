import { CalendarsPage } from "@/components/settings/calendars-page";

export default function CalendarsSettingsRoute() {
  return <CalendarsPage />;
}
