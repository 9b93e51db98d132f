import { CalendarPage } from "@/components/calendar/calendar-page";

export default function CalendarRoute() {
  return <CalendarPage />;
}
